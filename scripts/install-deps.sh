#!/usr/bin/env bash
# Installs what Maravel needs to build, run and test on Debian 12.
# Does nothing when everything is already there; runs without prompts as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-image-formats-plugins libqt6svg6 qt6-translations-l10n
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libjpeg62-turbo-dev libpng-dev
  ffmpeg dvdauthor genisoimage
  imagemagick
  fonts-liberation fonts-dejavu-core fontconfig
  libgtest-dev libbenchmark-dev
  xvfb xauth
  # The disks users carry (NTFS, exFAT), mounted through FUSE by the tests of what is written there.
  ntfs-3g exfat-fuse exfatprogs
  # One folder reached by a second road: a bindfs view, and a share served back to the machine
  # by a private ssh server and mounted with sshfs.
  bindfs sshfs openssh-server openssh-client
  # Pools, unions and caching mounts people put over their photos, mounted by the tests.
  mergerfs rclone fuse-overlayfs unionfs-fuse
  clang
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
