// Inside the layer only: what tells the disk a folder lies on from another one mounted at the
// same place later, or from the empty folder a fixed mount point shows while its disk is away.
// Device numbers cannot: FUSE gives a new one at each mount, and a key plugged in again may come
// back as another device.
#pragma once

#include <string>

namespace fw::items {

struct DiskSignature {
  // Whether anything was read (the file system's type at least).
  bool known = false;
  // The file system's kind as the system tells it (statfs), and its id where it gives one
  // ("" for none: FUSE gives none).
  long long type = 0;
  std::string fsid;
  // The mount's type, source and root inside its file system, as the mount table says.
  std::string mountType;
  std::string source;
  std::string root;
  // For a disk on a block device: its volume's UUID, where the system names volumes by it
  // (/dev/disk/by-uuid), and, for a loop device, the image it serves.
  std::string uuid;
  std::string backing;

  friend bool operator==(const DiskSignature&, const DiskSignature&) = default;
};

// The signature of the file system the folder open at `fd` lies on (unknown when the system
// tells nothing). What belongs to the mount is read once per mount and kept until the mount
// table changes; safe from any thread.
DiskSignature SignatureOf(int fd);

// Whether `now` may be the disk `then` was read from: the root of the mount agrees, and then the
// volume's UUID where both tell one, else the image a loop device serves where both tell one
// (the device a key comes back on, and the driver that reads it, may be others); else the type
// and every other part both tell.
bool SameDisk(const DiskSignature& then, const DiskSignature& now);

// Whether the disk is held in memory (tmpfs, ramfs): what it held is gone with its mount, and
// never comes back (a temporary folder after a restart).
bool HeldInMemory(const DiskSignature& disk);

// For tests: where volumes are named by their UUID ("" for the system's own place).
void SimulateUuidFolder(const std::string& folder);

}  // namespace fw::items
