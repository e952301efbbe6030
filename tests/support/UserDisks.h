// The disks users carry, mounted by the tests themselves for what the program writes there:
// - an NTFS or exFAT key, its files served by a FUSE program (ntfs-3g, exfat-fuse) from an image
//   beside the folder it is mounted at. Mounted for everyone, such a disk gives one owner and
//   mode to everything; exFAT names ignore case, and its FUSE program gives a file an inode
//   number for each spelling of its name; NTFS with "windows_names" refuses " * : < > ? \ | and
//   a name that ends in a space or a dot. The key can be pulled out: its program killed, after
//   which every call on it fails with ENOTCONN;
// - a disk mounted read-only (EROFS on every write).
// Mounting needs the superuser, /dev/fuse, a free loop device (exFAT) and the tools of the
// packages ntfs-3g, exfat-fuse and exfatprogs; where one is missing, Mounted() is false and
// Why() says why, for the test to say it skips.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace testdisk {

// Where the system keeps `program`, "" when nowhere: the tests' own PATH holds stand-ins and may
// leave out the administrator's folders, where mkntfs and losetup lie.
inline std::string SystemProgram(const std::string& program) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(folder) + "/" + program;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Starts `args` (the first, a program of the system's), without a shell, its output written to
// `output` (dropped by default): its pid, or -1.
inline pid_t Start(std::vector<std::string> args, const std::string& output = "/dev/null") {
  args[0] = SystemProgram(args[0]);
  if (args[0].empty()) return -1;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the end of `pid`: its exit status, -1 when it did not exit by itself.
inline int Finish(pid_t pid) {
  int status = 0;
  if (pid < 0) return -1;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `args` to its end: its exit status, -1 when it could not be started.
inline int Run(const std::vector<std::string>& args) { return Finish(Start(args)); }

// Whether `folder` is the top of a file system other than its parent's.
inline bool IsMountPoint(const std::string& folder) {
  struct stat here {}, above {};
  return ::stat(folder.c_str(), &here) == 0 && ::stat((folder + "/..").c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

class FuseDisk {
 public:
  enum class Kind { Ntfs, Exfat };

  // Mounts a new disk of `kind` at `folder` (made if need be), from an image beside it, with
  // `options` (the FUSE program's, after "allow_other").
  FuseDisk(Kind kind, const std::string& folder, const std::string& options = "")
      : folder_(folder), image_(folder + ".img") {
    if (::geteuid() != 0) {
      why_ = "mounting a disk image needs the superuser";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no /dev/fuse";
      return;
    }
    const bool ntfs = kind == Kind::Ntfs;
    for (const char* tool : ntfs ? std::vector<const char*>{"mkntfs", "ntfs-3g"}
                                 : std::vector<const char*>{"mkfs.exfat", "losetup", "mount.exfat-fuse"}) {
      if (SystemProgram(tool).empty()) {
        why_ = std::string("no ") + tool + " (packages ntfs-3g, exfat-fuse, exfatprogs)";
        return;
      }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, 16 << 20) == 0;
    if (fd >= 0) ::close(fd);
    if (!sized || Run(ntfs ? std::vector<std::string>{"mkntfs", "-F", "-f", "-q", image_}
                           : std::vector<std::string>{"mkfs.exfat", image_}) != 0) {
      why_ = "the disk image could not be made";
      return;
    }
    const std::string all = "allow_other" + (options.empty() ? std::string() : "," + options);
    if (ntfs) {
      program_ = Start({"ntfs-3g", "-o", "no_detach," + all, image_, folder_});
    } else {
      loop_ = LoopDevice();
      if (loop_.empty()) {
        why_ = "no free loop device";
        return;
      }
      // In the foreground ("-d"), so that the key can be pulled out.
      program_ = Start({"mount.exfat-fuse", "-d", "-o", all, loop_, folder_});
    }
    for (int i = 0; program_ > 0 && i < 200 && !IsMountPoint(folder_); ++i) {
      int status = 0;
      if (::waitpid(program_, &status, WNOHANG) == program_) program_ = -1;
      else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    mounted_ = program_ > 0 && IsMountPoint(folder_);
    if (!mounted_) why_ = ntfs ? "ntfs-3g could not mount the image" : "exfat-fuse could not mount " + loop_;
  }

  ~FuseDisk() {
    // Pulled out, the disk is still mounted, though its folder no longer answers.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    Pull();
    if (!loop_.empty()) {
      // The file system's program may hold the device a moment after it ended.
      for (int i = 0; i < 50 && Run({"losetup", "-d", loop_}) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::error_code ec;
    std::filesystem::remove(image_, ec);
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(folder_, ec);
  }
  FuseDisk(const FuseDisk&) = delete;
  FuseDisk& operator=(const FuseDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Why it is not mounted ("" when it is).
  const std::string& Why() const { return why_; }
  // Where it is mounted: the disk's root folder.
  const std::string& Folder() const { return folder_; }
  std::string operator/(const std::string& name) const { return folder_ + "/" + name; }
  // The key is pulled out: its program ends at once, the mount stays, every call on it fails.
  void Pull() {
    if (program_ < 0) return;
    ::kill(program_, SIGKILL);
    Finish(program_);
    program_ = -1;
  }
  // The program serving the disk (-1 once pulled).
  pid_t Pid() const { return program_; }

 private:
  // Attaches the image to a free loop device: its path, "" when none.
  std::string LoopDevice() const {
    const std::string said = image_ + ".boucle";
    std::string device;
    if (Finish(Start({"losetup", "--find", "--show", image_}, said)) == 0) {
      char buffer[256] = {};
      const int fd = ::open(said.c_str(), O_RDONLY | O_CLOEXEC);
      const ssize_t n = fd >= 0 ? ::read(fd, buffer, sizeof buffer - 1) : -1;
      if (fd >= 0) ::close(fd);
      if (n > 0) device.assign(buffer, static_cast<std::size_t>(n));
      while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    }
    ::unlink(said.c_str());
    return device;
  }

  std::string folder_;
  std::string image_;
  std::string loop_;
  std::string why_;
  pid_t program_ = -1;
  bool mounted_ = false;
};

// An NTFS key with Windows' rule for names.
class NtfsKey : public FuseDisk {
 public:
  explicit NtfsKey(const std::string& folder) : FuseDisk(Kind::Ntfs, folder, "windows_names") {}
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

// An ext4 disk made as older installs made them, with 128-byte inodes: it gives no time an item
// was made, and the number of an item removed goes at once to the next one made. Mounted from an
// image beside `folder` through a loop device; needs the superuser and mkfs.ext4.
class OldExt4Disk {
 public:
  explicit OldExt4Disk(const std::string& folder) : folder_(folder), image_(folder + ".img") {
    if (::geteuid() != 0) {
      why_ = "mounting a disk image needs the superuser";
      return;
    }
    if (SystemProgram("mkfs.ext4").empty() || SystemProgram("mount").empty()) {
      why_ = "no mkfs.ext4 or mount (packages e2fsprogs, mount)";
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, 16 << 20) == 0;
    if (fd >= 0) ::close(fd);
    if (!sized || Run({"mkfs.ext4", "-q", "-F", "-I", "128", image_}) != 0) {
      why_ = "the disk image could not be made";
      return;
    }
    mounted_ = Run({"mount", "-o", "loop", image_, folder_}) == 0 && IsMountPoint(folder_);
    if (!mounted_) why_ = "the disk image could not be mounted (no free loop device?)";
  }
  ~OldExt4Disk() {
    // The loop device goes with the mount.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove(image_, ec);
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(folder_, ec);
  }
  OldExt4Disk(const OldExt4Disk&) = delete;
  OldExt4Disk& operator=(const OldExt4Disk&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::string& Folder() const { return folder_; }
  std::string operator/(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
  std::string image_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace testdisk
