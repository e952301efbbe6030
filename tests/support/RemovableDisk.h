// Disks as a user plugs them in, mounted by the test itself (it needs the administrator's rights;
// where the mount is refused, Mounted() says so and the test is skipped):
// - a key formatted NTFS, its files served by ntfs-3g (a FUSE program) with Windows' rule for
//   names: it refuses " * : < > ? \ | and a name that ends in a space or a dot (EINVAL), as FAT
//   and exFAT disks do; and it can be pulled out: its program killed, after which every call on
//   it fails with ENOTCONN, as on a FUSE disk whose key went away;
// - a disk mounted read-only (EROFS on every write).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace testdisk {

// Where the system keeps `program`: the tests' own PATH holds stand-ins and may leave out the
// administrator's folders, where mkntfs lies.
inline std::string SystemProgram(const std::string& program) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(folder) + "/" + program;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return program;
}

// Runs `args` (the first, a program of the system's), its output dropped: its pid, or -1.
inline pid_t Start(std::vector<std::string> args) {
  args[0] = SystemProgram(args[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether `folder` is the top of a file system other than its parent's.
inline bool IsMountPoint(const std::string& folder) {
  struct stat here {}, above {};
  return ::stat(folder.c_str(), &here) == 0 && ::stat((folder + "/..").c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

class NtfsKey {
 public:
  // Mounts a new 8 MiB NTFS disk at `folder` (made if need be), from an image beside it.
  explicit NtfsKey(const std::string& folder) : folder_(folder), image_(folder + ".img") {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool sized = ::ftruncate(fd, 8 << 20) == 0;
    ::close(fd);
    if (!sized || Finish(Start({"mkntfs", "-F", "-f", "-q", image_})) != 0) return;
    pid_ = Start({"ntfs-3g", "-o", "no_detach,windows_names", image_, folder_});
    if (pid_ < 0) return;
    for (int i = 0; i < 200 && !IsMountPoint(folder_); ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    mounted_ = IsMountPoint(folder_);
  }
  ~NtfsKey() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    Pull();
    std::error_code ec;
    std::filesystem::remove(image_, ec);
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(folder_, ec);
  }
  NtfsKey(const NtfsKey&) = delete;
  NtfsKey& operator=(const NtfsKey&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Folder() const { return folder_; }
  // The key is pulled out: its program ends at once, the mount stays, every call on it fails.
  void Pull() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    Finish(pid_);
    pid_ = -1;
  }
  // The program serving the disk (-1 once pulled).
  pid_t Pid() const { return pid_; }

 private:
  static int Finish(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string folder_;
  std::string image_;
  pid_t pid_ = -1;
  bool mounted_ = false;
};

class ReadOnlyDisk {
 public:
  // A small empty disk mounted read-only at `folder` (made if need be).
  explicit ReadOnlyDisk(const std::string& folder) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_RDONLY, "size=64k,mode=0777") == 0;
  }
  ~ReadOnlyDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove(folder_, ec);
  }
  ReadOnlyDisk(const ReadOnlyDisk&) = delete;
  ReadOnlyDisk& operator=(const ReadOnlyDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace testdisk
