// A small exFAT disk mounted through FUSE, as a USB key is: names that are case-insensitive, and
// an inode number for each spelling of a name. Made in $TMPDIR (an image, attached to a loop
// device, mounted by exfat-fuse) and taken down whole, however the test ends. Mounting needs the
// superuser, /dev/fuse, a free loop device and the tools of exfat-fuse and exfatprogs; where one
// is missing the disk is not made and Skipped() says why.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testdisk {

class ExfatMount {
 public:
  ExfatMount() {
    if (const std::string why = Mount(); !why.empty()) skipped_ = "cannot mount an exFAT disk here: " + why;
  }

  ~ExfatMount() {
    if (!root_.empty()) {
      const std::string fusermount = Tool("fusermount");
      if (fusermount.empty() || Run({fusermount, "-u", root_}) != 0) Run({Tool("umount"), root_});
      // Still busy: out of the tree now, gone once the last user lets go.
      if (Mounted(root_)) Run({Tool("umount"), "-l", root_});
    }
    if (!device_.empty()) {
      // The file system's process may hold the device a moment after the unmount; the system
      // then detaches it when it lets go.
      for (int i = 0; i < 50 && Run({Tool("losetup"), "-d", device_}) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!folder_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(folder_, ec);
    }
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  // The mounted disk's root; "" when it could not be mounted.
  const std::string& Root() const { return root_; }
  // Why it could not be mounted ("" when it is).
  const std::string& Skipped() const { return skipped_; }

  // The path of a program of the system, or "" when there is none.
  static std::string Tool(const std::string& name) {
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
      if (dir.empty()) continue;
      const std::string path = dir + "/" + name;
      if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
  }

 private:
  // Makes and mounts the disk: "", or why it could not.
  std::string Mount() {
    if (::geteuid() != 0) return "mounting a disk image needs the superuser";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    for (const char* tool : {"mkfs.exfat", "losetup", "mount.exfat-fuse", "umount"})
      if (Tool(tool).empty()) return std::string("no ") + tool + " (packages exfat-fuse, exfatprogs)";
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/exfat-XXXXXX";
    if (!::mkdtemp(folder.data())) return "no folder could be made in the temporary folder";
    folder_ = folder;
    const std::string image = folder_ + "/disk.img";
    const std::string point = folder_ + "/mnt";
    std::error_code ec;
    std::filesystem::create_directory(point, ec);
    std::ofstream(image, std::ios::binary).close();
    std::filesystem::resize_file(image, 8 << 20, ec);
    if (ec || Run({Tool("mkfs.exfat"), image}) != 0) return "mkfs.exfat could not make the image";
    std::string device;
    if (Run({Tool("losetup"), "--find", "--show", image}, &device) != 0) return "no free loop device";
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    if (device.empty()) return "no free loop device";
    device_ = device;
    if (Run({Tool("mount.exfat-fuse"), "-o", "allow_other", device_, point}) != 0 || !Mounted(point))
      return "exfat-fuse could not mount " + device_;
    root_ = point;
    return {};
  }

  static bool Mounted(const std::string& point) {
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
      std::istringstream fields(line);
      std::string id, parent, numbers, root, where;
      fields >> id >> parent >> numbers >> root >> where;
      if (where == point) return true;
    }
    return false;
  }

  // Runs a program from its argument list, its output in `out` (or nowhere): its exit status,
  // -1 when it could not be started.
  static int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    if (args.empty() || args[0].empty()) return -1;
    // Only a captured output goes through a pipe: a program that leaves a process of its own
    // running (the FUSE file system) would otherwise hold it open.
    int pipe[2] = {-1, -1};
    if (out && ::pipe2(pipe, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out) posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string text;
    if (out) {
      ::close(pipe[1]);
      char buffer[512];
      for (ssize_t n; started == 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
      }
      ::close(pipe[0]);
    }
    if (started != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string folder_;
  std::string device_;
  std::string root_;
  std::string skipped_;
};

}  // namespace testdisk
