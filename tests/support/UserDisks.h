// The disks users carry, mounted by the tests themselves for what the program writes there:
// - an NTFS or exFAT key, its files served by a FUSE program (ntfs-3g, exfat-fuse) from an image
//   beside the folder it is mounted at. Mounted for everyone, such a disk gives one owner and
//   mode to everything; exFAT names ignore case, and its FUSE program gives a file an inode
//   number for each spelling of its name; NTFS with "windows_names" refuses " * : < > ? \ | and
//   a name that ends in a space or a dot. The key can be pulled out: its program killed, after
//   which every call on it fails with ENOTCONN;
// - a disk mounted read-only (EROFS on every write);
// - a folder reached by a second road: a bindfs view of it, or the folder shared back to the
//   same machine by a private ssh server and mounted with sshfs. Each road has a device number
//   of its own; bindfs keeps the folder's inode numbers, sshfs makes up its own, and sshfs may
//   show a folder's listing as it was a moment ago;
// - the layers people put over their folders: a mergerfs pool of two disks' folders, unionfs-fuse
//   over two writable folders, fuse-overlayfs and the kernel's own overlay (a lower layer read
//   through, an upper one written), an rclone mount (its local backend, or its sftp backend
//   against the test's own ssh server) and rclone's union of two folders.
// A key can be taken out and plugged in again at its folder, and a pool taken down and up again.
// Mounting needs the superuser, /dev/fuse, a free loop device (exFAT) and the tools of the
// packages ntfs-3g, exfat-fuse, exfatprogs, bindfs, sshfs, openssh-server, openssh-client,
// mergerfs, unionfs-fuse, fuse-overlayfs and rclone (the kernel's overlay needs only a kernel
// that mounts it, which a container may not);
// where one is missing, Mounted() is false and Why() says why, for the test to say it skips.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
// `output` (dropped by default): its pid, or -1. The program finds the system's programs it runs
// in turn (rclone runs fusermount) on a PATH of the system's folders.
inline pid_t Start(std::vector<std::string> args, const std::string& output = "/dev/null") {
  args[0] = SystemProgram(args[0]);
  if (args[0].empty()) return -1;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("PATH=", 0) != 0) envp.push_back(*e);
  envp.push_back(path.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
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

// What the tests mount at a folder: whether it is mounted, why not, and paths under it.
class Mount {
 public:
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  bool Mounted() const { return mounted_; }
  // Why it is not mounted ("" when it is).
  const std::string& Why() const { return why_; }
  // Where it is mounted.
  const std::string& Folder() const { return folder_; }
  std::string operator/(const std::string& name) const { return folder_ + "/" + name; }

 protected:
  explicit Mount(const std::string& folder) : folder_(folder) {}
  ~Mount() = default;

  std::string folder_;
  std::string why_;
  bool mounted_ = false;
};

// A disk mounted at a folder from an image beside it, both removed with it.
class ImageDisk : public Mount {
 protected:
  // The image lies beside the folder, unless another is given.
  explicit ImageDisk(const std::string& folder, const std::string& image = "")
      : Mount(folder), image_(image.empty() ? folder + ".img" : image) {}
  // Once the disk is no longer mounted.
  ~ImageDisk() {
    std::error_code ec;
    std::filesystem::remove(image_, ec);
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(folder_, ec);
  }
  // Makes the folder and a 16 MB image, then runs `make` on it: false, with why, when it fails.
  bool MakeImage(const std::vector<std::string>& make) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, 16 << 20) == 0;
    if (fd >= 0) ::close(fd);
    if (sized && Run(make) == 0) return true;
    why_ = "the disk image could not be made";
    return false;
  }

  std::string image_;
};

class FuseDisk : public ImageDisk {
 public:
  enum class Kind { Ntfs, Exfat };

  // Mounts a new disk of `kind` at `folder` (made if need be), from an image beside it (or at
  // `image`), with `options` (the FUSE program's, after "allow_other").
  FuseDisk(Kind kind, const std::string& folder, const std::string& options = "", const std::string& image = "")
      : ImageDisk(folder, image) {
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
    if (!MakeImage(ntfs ? std::vector<std::string>{"mkntfs", "-F", "-f", "-q", image_}
                        : std::vector<std::string>{"mkfs.exfat", image_}))
      return;
    ntfs_ = ntfs;
    options_ = "allow_other" + (options.empty() ? std::string() : "," + options);
    if (!ntfs) {
      loop_ = LoopDevice();
      if (loop_.empty()) {
        why_ = "no free loop device";
        return;
      }
    }
    MountAgain();
  }

  // The key taken out as the system does it: unmounted, its program ended; its folder stays,
  // empty, on the disk it lies on (as a fixed mount point does), and so do its image and loop
  // device, for MountAgain.
  void Unmount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
    Pull();
  }

  // The key plugged in again at its folder: true once it is mounted.
  bool MountAgain() {
    if (mounted_) return true;
    // In the foreground, so that the key can be pulled out.
    program_ = ntfs_ ? Start({"ntfs-3g", "-o", "no_detach," + options_, image_, folder_})
                     : Start({"mount.exfat-fuse", "-d", "-o", options_, loop_, folder_});
    for (int i = 0; program_ > 0 && i < 200 && !IsMountPoint(folder_); ++i) {
      int status = 0;
      if (::waitpid(program_, &status, WNOHANG) == program_) program_ = -1;
      else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    mounted_ = program_ > 0 && IsMountPoint(folder_);
    if (!mounted_) why_ = ntfs_ ? "ntfs-3g could not mount the image" : "exfat-fuse could not mount " + loop_;
    return mounted_;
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
  }

  // The key is pulled out: its program ends at once, the mount stays, every call on it fails.
  void Pull() {
    if (program_ < 0) return;
    ::kill(program_, SIGKILL);
    Finish(program_);
    program_ = -1;
  }
  // The program serving the disk (-1 once pulled).
  pid_t Pid() const { return program_; }
  // The loop device it is served from ("" for NTFS, served from its image).
  const std::string& Device() const { return loop_; }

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

  bool ntfs_ = false;
  std::string options_;
  std::string loop_;
  pid_t program_ = -1;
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
class OldExt4Disk : public ImageDisk {
 public:
  explicit OldExt4Disk(const std::string& folder) : ImageDisk(folder) {
    if (::geteuid() != 0) {
      why_ = "mounting a disk image needs the superuser";
      return;
    }
    if (SystemProgram("mkfs.ext4").empty() || SystemProgram("mount").empty()) {
      why_ = "no mkfs.ext4 or mount (packages e2fsprogs, mount)";
      return;
    }
    if (!MakeImage({"mkfs.ext4", "-q", "-F", "-I", "128", image_})) return;
    mounted_ = Run({"mount", "-o", "loop", image_, folder_}) == 0 && IsMountPoint(folder_);
    if (!mounted_) why_ = "the disk image could not be mounted (no free loop device?)";
  }
  // The loop device goes with the mount.
  ~OldExt4Disk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
};

// What the FUSE views below share: the program that serves the view runs in the foreground, so
// that the view can be taken down whole, and the view is up once its folder is a mount point.
class FuseView : public Mount {
 protected:
  explicit FuseView(const std::string& view) : Mount(view) {}
  ~FuseView() { Unmount(); }

  // Whether the tests may mount here; else why not.
  bool CanMount(const std::vector<const char*>& tools, const char* packages) {
    if (::geteuid() != 0) {
      why_ = "mounting needs the superuser";
      return false;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no /dev/fuse";
      return false;
    }
    for (const char* tool : tools) {
      if (SystemProgram(tool).empty()) {
        why_ = std::string("no ") + tool + " (" + packages + ")";
        return false;
      }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    return true;
  }

  // Starts the program that serves the view and waits (at most 10 s) for the view to be up.
  void Serve(const std::vector<std::string>& args, const std::string& failed) {
    program_ = Start(args);
    for (int i = 0; program_ > 0 && i < 400 && !IsMountPoint(folder_); ++i) {
      int status = 0;
      if (::waitpid(program_, &status, WNOHANG) == program_) program_ = -1;
      else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    mounted_ = program_ > 0 && IsMountPoint(folder_);
    if (!mounted_) why_ = failed;
  }

  void Unmount() {
    if (mounted_ && Run({"fusermount", "-u", folder_}) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
    if (program_ > 0) {
      // Unmounted, the program ends by itself; one that hangs is ended.
      int status = 0;
      for (int i = 0; i < 100 && ::waitpid(program_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::waitpid(program_, &status, WNOHANG) == 0) {
        ::kill(program_, SIGKILL);
        Finish(program_);
      }
      program_ = -1;
    }
    std::error_code ec;
    if (!IsMountPoint(folder_)) std::filesystem::remove(folder_, ec);
  }

  pid_t program_ = -1;
};

// The folder `folder` seen through bindfs at `view` (made if need be), read-only when asked.
class BindfsView : public FuseView {
 public:
  enum class Access { ReadWrite, ReadOnly };
  BindfsView(const std::string& folder, const std::string& view, Access access = Access::ReadWrite)
      : FuseView(view) {
    if (!CanMount({"bindfs", "fusermount"}, "package bindfs")) return;
    std::vector<std::string> args = {"bindfs", "-f"};
    if (access == Access::ReadOnly) args.push_back("-r");
    args.insert(args.end(), {folder, view});
    Serve(args, "bindfs could not mount " + folder);
  }
};

// An ssh server of the test's own on 127.0.0.1, serving sftp as `user`: its keys, configuration and
// log lie in `scratch` (made if need be, removed with the server); it runs in the foreground and
// ends with the object. The client's key is ClientKey(), its port Port().
class SshServer {
 public:
  explicit SshServer(const std::string& scratch) : scratch_(scratch) {
    for (const char* tool : {"sshd", "ssh-keygen", "ssh"}) {
      if (SystemProgram(tool).empty()) {
        why_ = std::string("no ") + tool + " (packages openssh-server, openssh-client)";
        return;
      }
    }
    std::error_code ec;
    std::filesystem::create_directories(scratch_, ec);
    // The server's own empty folder for its unprivileged part.
    std::filesystem::create_directories("/run/sshd", ec);
    const std::string hostKey = scratch_ + "/cle_serveur";
    for (const std::string& key : {hostKey, ClientKey()}) {
      if (Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key}) != 0) {
        why_ = "ssh-keygen could not make a key";
        return;
      }
    }
    // A free port can be taken by someone else before the server binds it: another is tried.
    for (int attempt = 0; attempt < 3 && server_ < 0; ++attempt) {
      const int port = FreePort();
      if (port <= 0) break;
      const std::string config = scratch_ + "/sshd_config";
      std::ofstream(config) << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey \"" << hostKey
                            << "\"\nPermitRootLogin prohibit-password\nStrictModes no\nAuthorizedKeysFile \""
                            << ClientKey() << ".pub\"\nUsePAM no\nPasswordAuthentication no\n"
                            << "KbdInteractiveAuthentication no\nPidFile none\nSubsystem sftp internal-sftp\n";
      server_ = Start({"sshd", "-D", "-f", config, "-E", scratch_ + "/sshd.log"});
      if (server_ > 0 && !Listening(port)) {
        ::kill(server_, SIGTERM);
        Finish(server_);
        server_ = -1;
      }
      port_ = port;
    }
    if (server_ < 0) why_ = "no ssh server could be started on 127.0.0.1";
  }
  ~SshServer() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      Finish(server_);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  bool Running() const { return server_ > 0; }
  // Why it does not run ("" when it does).
  const std::string& Why() const { return why_; }
  int Port() const { return port_; }
  std::string ClientKey() const { return scratch_ + "/cle_client"; }

 private:
  // A port of 127.0.0.1 that nothing listens on now; 0 when none can be had.
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    ::close(fd);
    return port;
  }

  // Whether the server takes connections on `port` within 5 s, and is still running.
  bool Listening(int port) const {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(server_, &status, WNOHANG) == server_) return false;
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  std::string scratch_;
  std::string why_;
  pid_t server_ = -1;
  int port_ = 0;
};

// The folder `folder` shared by an ssh server of the test's own on 127.0.0.1 (SshServer, its
// files in `scratch`) and mounted with sshfs at `view` (made if need be), the server serving it
// as `user`.
class SshfsView : public FuseView {
 public:
  SshfsView(const std::string& folder, const std::string& view, const std::string& scratch,
            const std::string& user = "root")
      : FuseView(view), server_(scratch) {
    if (!CanMount({"sshd", "ssh-keygen", "ssh", "sshfs", "fusermount"}, "packages openssh-server, openssh-client, sshfs"))
      return;
    if (!server_.Running()) {
      why_ = server_.Why();
      return;
    }
    Serve({"sshfs", "-f", "-F", "/dev/null", "-o",
           "allow_other,ssh_command=" + SystemProgram("ssh") + ",IdentityFile=" + server_.ClientKey() +
               ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,Port=" +
               std::to_string(server_.Port()),
           user + "@127.0.0.1:" + folder, view},
          "sshfs could not mount " + folder + " from the test's ssh server");
  }
  // The view goes before its server.
  ~SshfsView() { Unmount(); }

 private:
  SshServer server_;
};

// Two folders under `scratch` (made if need be), Branch(0) and Branch(1), and a view of them
// both at Folder(). Removes what it made once the view is down.
class UnionOfBranches : public FuseView {
 public:
  const std::string& Branch(int n) const { return branches_[n == 0 ? 0 : 1]; }

 protected:
  UnionOfBranches(const std::string& scratch, const std::string& view)
      : FuseView(scratch + "/" + view), branches_{scratch + "/branche1", scratch + "/branche2"} {}
  ~UnionOfBranches() {
    Unmount();
    if (IsMountPoint(folder_)) return;
    std::error_code ec;
    for (const std::string& branch : branches_) std::filesystem::remove_all(branch, ec);
  }
  // Makes the branches.
  bool MakeBranches() {
    std::error_code ec;
    for (const std::string& branch : branches_) std::filesystem::create_directories(branch, ec);
    if (!ec) return true;
    why_ = "the branches could not be made: " + ec.message();
    return false;
  }

  std::string branches_[2];
};

// A mergerfs pool, as home media servers join their disks: Branch(0) and Branch(1) (two disks'
// folders, "disque1" and "disque2" would be their mount points) pooled at `scratch`/pool, with
// mergerfs's `options` after "allow_other" (for instance "category.create=mfs"; none: its
// defaults, which create where the folder already lies on the disk with the most free space).
// Both branches lie on one disk, so have the same room: where a policy weighs room, the last
// branch wins. mergerfs refuses to create on a branch with less than 4 GB free by default, which
// a small /tmp (a tmpfs at half the memory) or a nearly full disk has: the pool leaves no margin,
// so that only a really full disk refuses (ENOSPC), as it would without the pool.
// A rename whose source and target lie on different branches goes through mergerfs's own rules.
class MergerfsPool : public UnionOfBranches {
 public:
  explicit MergerfsPool(const std::string& scratch, const std::string& options = "")
      : UnionOfBranches(scratch, "pool"), options_(options) {
    if (!CanMount({"mergerfs", "fusermount"}, "package mergerfs") || !MakeBranches()) return;
    MountAgain();
  }
  // The pool taken down, its folder left there empty, as a fixed mount point is; and up again.
  void Unmount() {
    FuseView::Unmount();
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
  }
  bool MountAgain() {
    if (!mounted_)
      Serve({"mergerfs", "-f", "-o",
             "allow_other,fsname=pool,minfreespace=0" + (options_.empty() ? "" : "," + options_),
             Branch(0) + ":" + Branch(1), folder_},
            "mergerfs could not pool " + Branch(0) + " and " + Branch(1));
    return mounted_;
  }

 private:
  std::string options_;
};

// unionfs-fuse over two writable branches at `scratch`/union (Branch(0) first), with its
// `options` after "allow_other" (for instance "cow"; none: a file is written in the branch that
// holds it, a new one in the first branch that holds its folder). A rename from one branch onto
// a name that lies in the other fails with EXDEV.
class UnionfsView : public UnionOfBranches {
 public:
  explicit UnionfsView(const std::string& scratch, const std::string& options = "")
      : UnionOfBranches(scratch, "union") {
    if (!CanMount({"unionfs-fuse", "fusermount"}, "package unionfs-fuse") || !MakeBranches()) return;
    Serve({"unionfs-fuse", "-f", "-o", "allow_other" + (options.empty() ? "" : "," + options),
           Branch(0) + "=RW:" + Branch(1) + "=RW", folder_},
          "unionfs-fuse could not join " + Branch(0) + " and " + Branch(1));
  }
};

// fuse-overlayfs, as containers and live systems layer a folder: Lower() (read through, never
// written), Upper() (where every change goes), its Work() folder, merged at `scratch`/vue, all
// made under `scratch`; `options` follow. What the layers hold is put in by `fill` (given the
// lower and the upper folder) before the view is mounted: what changes in a layer under a
// mounted view is not seen as it should be. A folder of the lower layer cannot be renamed
// through the view (EXDEV); a file of it can (copied up).
class FuseOverlayView : public FuseView {
 public:
  explicit FuseOverlayView(const std::string& scratch,
                           const std::function<void(const std::string& lower, const std::string& upper)>& fill = {},
                           const std::string& options = "")
      : FuseView(scratch + "/vue"), lower_(scratch + "/bas"), upper_(scratch + "/haut"), work_(scratch + "/travail") {
    if (!CanMount({"fuse-overlayfs", "fusermount"}, "package fuse-overlayfs")) return;
    std::error_code ec;
    for (const std::string& folder : {lower_, upper_, work_}) std::filesystem::create_directories(folder, ec);
    if (ec) {
      why_ = "the layers could not be made: " + ec.message();
      return;
    }
    if (fill) fill(lower_, upper_);
    Serve({"fuse-overlayfs", "-f", "-o",
           "lowerdir=" + lower_ + ",upperdir=" + upper_ + ",workdir=" + work_ + ",allow_other" +
               (options.empty() ? "" : "," + options),
           folder_},
          "fuse-overlayfs could not layer " + upper_ + " over " + lower_);
  }
  ~FuseOverlayView() {
    Unmount();
    if (IsMountPoint(folder_)) return;
    std::error_code ec;
    for (const std::string& folder : {lower_, upper_, work_}) std::filesystem::remove_all(folder, ec);
  }
  const std::string& Lower() const { return lower_; }
  const std::string& Upper() const { return upper_; }
  const std::string& Work() const { return work_; }

 private:
  std::string lower_, upper_, work_;
};

// The kernel's own overlay, as container engines and live systems layer a folder: Lower() (read
// through, never written), Upper() (where every change goes), its Work() folder, merged at
// `scratch`/vue, all made under `scratch`. What the layers hold is put in by `fill` (given the
// lower and the upper folder) before it is mounted: a layer changed under a mounted overlay is
// not seen as it should be. Mounting needs the superuser, and a kernel that lets this place
// mount it (a container may not): where it refuses, Why() says so.
class KernelOverlayView : public Mount {
 public:
  explicit KernelOverlayView(const std::string& scratch,
                             const std::function<void(const std::string& lower, const std::string& upper)>& fill = {})
      : Mount(scratch + "/vue"), lower_(scratch + "/bas"), upper_(scratch + "/haut"), work_(scratch + "/travail") {
    if (::geteuid() != 0) {
      why_ = "mounting the kernel's overlay needs the superuser";
      return;
    }
    std::error_code ec;
    for (const std::string& folder : {folder_, lower_, upper_, work_}) std::filesystem::create_directories(folder, ec);
    if (ec) {
      why_ = "the layers could not be made: " + ec.message();
      return;
    }
    if (fill) fill(lower_, upper_);
    const std::string options = "lowerdir=" + lower_ + ",upperdir=" + upper_ + ",workdir=" + work_;
    if (::mount("overlay", folder_.c_str(), "overlay", 0, options.c_str()) != 0) {
      why_ = "the kernel does not mount an overlay here: " + std::error_code(errno, std::generic_category()).message();
      return;
    }
    mounted_ = true;
  }
  ~KernelOverlayView() {
    // A file still open in the view keeps it busy: it is detached, and goes once closed.
    if (mounted_ && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
    if (IsMountPoint(folder_)) return;
    std::error_code ec;
    for (const std::string& folder : {folder_, lower_, upper_, work_}) std::filesystem::remove_all(folder, ec);
  }
  const std::string& Lower() const { return lower_; }
  const std::string& Upper() const { return upper_; }
  const std::string& Work() const { return work_; }

 private:
  std::string lower_, upper_, work_;
};

// The start of an rclone mount whose files (configuration, cache, log) lie in `files`.
inline std::vector<std::string> RcloneMountArgs(const std::string& files) {
  return {"rclone", "mount", "--config", files + "/rclone.conf", "--cache-dir", files + "/cache",
          "--log-file", files + "/rclone.log", "--allow-other"};
}

// The folder `folder` mounted with rclone at `view` (made if need be), as people mount a cloud or
// a NAS: through rclone's local backend, or through its sftp backend from an ssh server of the
// test's own (SshServer) serving as root; `options` are rclone's (none: its defaults, no cache of
// files, so that a file is written only in order, from its start: ESPIPE for any other write).
// rclone answers a lookup from its listing of a folder, kept for minutes. Its files (a server's,
// its cache folder) lie in `scratch`, removed with the view.
class RcloneView : public FuseView {
 public:
  enum class Backend { Local, Sftp };
  RcloneView(const std::string& folder, const std::string& view, const std::string& scratch,
             Backend backend = Backend::Local, const std::vector<std::string>& options = {})
      : FuseView(view), scratch_(scratch) {
    if (!CanMount({"rclone", "fusermount"}, "package rclone")) return;
    std::error_code ec;
    std::filesystem::create_directories(scratch_, ec);
    std::vector<std::string> args = RcloneMountArgs(scratch_);
    if (backend == Backend::Local) {
      args.push_back(folder);
    } else {
      server_ = std::make_unique<SshServer>(scratch_ + "/ssh");
      if (!server_->Running()) {
        why_ = server_->Why();
        return;
      }
      args.insert(args.end(), {"--sftp-host", "127.0.0.1", "--sftp-port", std::to_string(server_->Port()),
                               "--sftp-user", "root", "--sftp-key-file", server_->ClientKey()});
      args.push_back(":sftp:" + folder);
    }
    args.push_back(view);
    args.insert(args.end(), options.begin(), options.end());
    Serve(args, "rclone could not mount " + folder);
  }
  // The view goes before its server.
  ~RcloneView() {
    Unmount();
    server_.reset();
    std::error_code ec;
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(scratch_, ec);
  }

 private:
  std::string scratch_;
  std::unique_ptr<SshServer> server_;
};

// rclone's union of two folders, as people join a NAS's folder with a disk's or a cloud's:
// Branch(0) and Branch(1), its upstreams in that order, joined at `scratch`/union-rclone. `config`
// holds lines of the union's own configuration (for instance "create_policy = ff"; none: its
// defaults, which show a name from the first folder that holds it, make what is new where its
// folder lies with the most free space, and change or remove a name in every folder that holds
// it); `options` are rclone's (none: no cache of files). Its files (configuration, cache, log)
// lie in `scratch`/rclone-fichiers, removed with the view.
class RcloneUnion : public UnionOfBranches {
 public:
  explicit RcloneUnion(const std::string& scratch, const std::vector<std::string>& config = {},
                       const std::vector<std::string>& options = {})
      : UnionOfBranches(scratch, "union-rclone"), files_(scratch + "/rclone-fichiers") {
    if (!CanMount({"rclone", "fusermount"}, "package rclone") || !MakeBranches()) return;
    std::error_code ec;
    std::filesystem::create_directories(files_, ec);
    {
      // rclone splits its upstreams at spaces: the scratch folder's path must hold none.
      std::ofstream conf(files_ + "/rclone.conf");
      conf << "[union]\ntype = union\nupstreams = " << Branch(0) << " " << Branch(1) << "\n";
      for (const std::string& line : config) conf << line << "\n";
    }
    std::vector<std::string> args = RcloneMountArgs(files_);
    args.insert(args.end(), {"union:", folder_});
    args.insert(args.end(), options.begin(), options.end());
    Serve(args, "rclone could not join " + Branch(0) + " and " + Branch(1));
  }
  ~RcloneUnion() {
    Unmount();
    std::error_code ec;
    if (!IsMountPoint(folder_)) std::filesystem::remove_all(files_, ec);
  }

 private:
  std::string files_;
};

// A folder's second roads, under `place`: a bindfs view and an sshfs share of it.
class SecondRoads {
 public:
  SecondRoads(const std::string& folder, const std::string& place)
      : bindfs_(folder, place + "/vue"), sshfs_(folder, place + "/partage", place + "/ssh") {}
  // Those that could be mounted.
  std::vector<const FuseView*> Mounted() const {
    std::vector<const FuseView*> up;
    for (const FuseView* view : {static_cast<const FuseView*>(&bindfs_), static_cast<const FuseView*>(&sshfs_)})
      if (view->Mounted()) up.push_back(view);
    return up;
  }
  // Why the others could not be ("" when every one was).
  std::string Skipped() const {
    std::string why;
    for (const FuseView* view : {static_cast<const FuseView*>(&bindfs_), static_cast<const FuseView*>(&sshfs_)})
      if (!view->Mounted()) why += view->Why() + "; ";
    return why;
  }

 private:
  BindfsView bindfs_;
  SshfsView sshfs_;
};

}  // namespace testdisk
