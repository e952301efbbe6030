// Finding the external programs and asking ffmpeg what it can encode.
#include "encode/Tools.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Module1.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Shell.h"
#include "framework/ui/Application.h"

namespace {

std::vector<std::string> NamesFor(const std::string& name) {
  // Debian's genisoimage is mkisofs under another name, with the same arguments.
  if (name == "mkisofs") return {"mkisofs", "genisoimage"};
  return {name};
}

bool IsProgram(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string dirs = path;
  std::string::size_type start = 0;
  while (start <= dirs.size()) {
    auto end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry of the PATH is the current folder.
    const std::filesystem::path dir = end > start ? std::filesystem::path(dirs.substr(start, end - start))
                                                  : std::filesystem::current_path();
    std::filesystem::path candidate = dir / name;
    if (IsProgram(candidate)) {
      std::error_code ec;
      auto absolute = std::filesystem::absolute(candidate, ec);
      return ec ? candidate.string() : absolute.string();
    }
    start = end + 1;
  }
  return "";
}

// The standard output of ffmpeg run with these arguments; nullopt when it cannot be started or
// does not end in time.
std::optional<std::string> RunListing(const std::string& ffmpeg, const std::vector<std::string>& args) {
  fw::Shell shell;
  const int limitMs = encode::ListingTimeLimitMs();
  shell.SetTimeLimit(limitMs);
  if (!shell.Execute(ffmpeg, args) || shell.ErrorCode() == -1) {
    Module1::trace(ffmpeg + " : échec du lancement (get_ffmpeg_format)");
    return std::nullopt;
  }
  if (shell.TimedOut()) {
    Module1::trace(ffmpeg + " " + args.back() + " : pas de réponse après " + std::to_string(limitMs / 1000) +
                   " s, arrêté ; liste des encodeurs vide (get_ffmpeg_format)");
    return std::nullopt;
  }
  return shell.Result();
}

// What ffmpeg lists of its encoders and codecs; `missing` when there is no ffmpeg; none when
// it cannot be started.
struct ListingTexts {
  bool missing = false;
  std::string encoders;
  std::string codecs;
};

std::optional<ListingTexts> Listings(const encode::ListingRunner& run = RunListing) {
  const std::string ffmpeg = Module1::get_cmd_soft("ffmpeg");
  if (ffmpeg.empty()) {
    Module1::trace("ffmpeg introuvable (get_ffmpeg_format)");
    return ListingTexts{true, "", ""};
  }
  auto encoders = run(ffmpeg, {"-hide_banner", "-encoders"});
  if (!encoders) return std::nullopt;
  auto codecs = run(ffmpeg, {"-hide_banner", "-codecs"});
  if (!codecs) return std::nullopt;
  return ListingTexts{false, std::move(*encoders), std::move(*codecs)};
}

}  // namespace

namespace encode {

int& ListingTimeLimitMs() {
  // A listing costs ffmpeg half a second of processor time, which a busy machine may stretch
  // to several seconds; one still running after this never ends (the program waits on
  // something), and start-up must not wait with it.
  static int limitMs = 20000;
  return limitMs;
}

std::optional<EncoderLists> InstalledEncoders() { return InstalledEncoders(RunListing); }

std::optional<EncoderLists> InstalledEncoders(const ListingRunner& run) {
  const auto listings = Listings(run);
  if (!listings || listings->missing) return std::nullopt;
  EncoderLists lists{ParseEncoderListing(listings->encoders, listings->codecs, "EA"),
                     ParseEncoderListing(listings->encoders, listings->codecs, "EV")};
  if (lists.audio.size() <= 1 && lists.video.size() <= 1) return std::nullopt;
  return lists;
}

}  // namespace encode

namespace Module1 {

std::string get_cmd_soft(const std::string& name) {
  const fw::FolderItem folder(fw::Application::ExecutableFolder());
  for (const auto& candidate : NamesFor(name)) {
    fw::FolderItem beside = folder.Child(candidate);
    if (IsProgram(beside.NativePath())) {
      trace(beside.ShellPath() + " (get_cmd_soft)");
      return beside.ShellPath();
    }
  }
  for (const auto& candidate : NamesFor(name)) {
    std::string found = OnPath(candidate);
    if (!found.empty()) return found;
  }
  return "";
}

std::optional<std::vector<std::string>> get_ffmpeg_format(const std::string& kind) {
  const auto listings = Listings();
  if (!listings) return std::nullopt;
  if (listings->missing) return std::vector<std::string>{""};
  return encode::ParseEncoderListing(listings->encoders, listings->codecs, kind);
}

std::vector<std::string> find_codec(std::vector<std::string> args) {
  const auto installed = encode::InstalledEncoders();
  // Without a listing nothing is known to be missing: the arguments stay as built.
  if (!installed) return args;
  return encode::SubstituteCodecs(std::move(args), installed->audio, installed->video);
}

}  // namespace Module1
