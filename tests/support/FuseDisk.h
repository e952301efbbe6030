// A disk of the kinds users carry, for the tests of what the program writes there: a small NTFS
// or exFAT image, made in the temporary folder and mounted through FUSE with the options a
// machine mounts such disks with (one owner and mode for everything, names that ignore case).
// Only root can mount one here (exFAT needs a loop device, both need /dev/fuse and their tools);
// where it cannot be made, Mounted() is false and Why() says why, for the test to say it skips.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fusedisk {

// Runs `args` (the tool looked for in PATH, no shell), its output into `output`: true when it
// exited with 0.
inline bool Run(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FuseDisk {
 public:
  enum class Kind { Ntfs, Exfat };

  // `options`: the mount options after FUSE's own ("uid=4242,gid=4242", "umask=000"...).
  FuseDisk(Kind kind, const std::string& options) {
    if (::geteuid() != 0) {
      why_ = "only root can mount a disk image here";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no /dev/fuse";
      return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/maravel-disk-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      why_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    const std::string image = folder_ + "/disque.img";
    const std::string log = folder_ + "/outil.log";
    mount_ = folder_ + "/cle";
    std::filesystem::create_directory(mount_);
    {
      std::ofstream(image).close();
      std::filesystem::resize_file(image, std::uintmax_t{48} << 20);
    }
    const std::string all = "allow_other" + (options.empty() ? std::string() : "," + options);
    if (kind == Kind::Ntfs) {
      if (!Run({"mkntfs", "-F", "-Q", "-q", image}, log) || !Run({"ntfs-3g", "-o", all, image, mount_}, log)) {
        why_ = "mkntfs or ntfs-3g missing or refused (package ntfs-3g)";
        return;
      }
    } else {
      if (!Run({"mkfs.exfat", image}, log)) {
        why_ = "mkfs.exfat missing or refused (package exfatprogs)";
        return;
      }
      const std::string loopName = folder_ + "/boucle";
      if (!Run({"losetup", "-f", "--show", image}, loopName)) {
        why_ = "no loop device";
        return;
      }
      std::ifstream in(loopName);
      std::getline(in, loop_);
      if (loop_.empty() || !Run({"mount.exfat-fuse", "-o", all, loop_, mount_}, log)) {
        why_ = "mount.exfat-fuse missing or refused (package exfat-fuse)";
        return;
      }
    }
    mounted_ = true;
  }

  ~FuseDisk() {
    if (mounted_ && !Run({"fusermount", "-u", mount_}) && !Run({"umount", mount_})) ::umount2(mount_.c_str(), MNT_DETACH);
    if (!loop_.empty()) Run({"losetup", "-d", loop_});
    if (!folder_.empty() && (!mounted_ || !IsMountPoint())) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }
  FuseDisk(const FuseDisk&) = delete;
  FuseDisk& operator=(const FuseDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The disk's root folder.
  const std::string& Path() const { return mount_; }
  std::string operator/(const std::string& name) const { return mount_ + "/" + name; }

 private:
  bool IsMountPoint() const {
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line))
      if (line.find(" " + mount_ + " ") != std::string::npos) return true;
    return false;
  }

  std::string folder_, mount_, loop_, why_;
  bool mounted_ = false;
};

}  // namespace fusedisk
