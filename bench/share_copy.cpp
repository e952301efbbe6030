// The photo copy onto a share, as onto a NAS on a home network: 100 camera photos (20 distinct
// 12-megapixel JPEGs, each five times under other names) copied "as they are" by the "Copier"
// run into an empty folder of a share, and `cp` of the same files onto the same share, in turns.
// The share is a folder served by an ssh server of the benchmark's own on 127.0.0.1 and mounted
// with sshfs, reached directly (the loopback's round trip: argument 0) or through delay_relay, an
// ssh ProxyCommand that holds every chunk half the round trip in each direction (argument: the
// round trip in milliseconds). Counters: the run's seconds and cp's for the 100 photos, and
// their ratio. Every run and every cp writes into a folder of a name never used before, so that
// no cache of the share answers for an earlier one. Said skipped when the share cannot be made
// (it needs the superuser, /dev/fuse, sshd, ssh and sshfs). With MARAVEL_BENCH_SFTP_LOG set to
// a file, sshfs writes there every request it sends the server, with its answer's time: the
// round trips a copy costs.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CameraPhotos.h"
#include "MainWindowBench.h"
#include "app/Module1.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 100;
constexpr int kDistinct = 20;

// The share's server, its folder and its mounts lie apart from the scratch folder, which is
// removed while they are still up.
fs::path g_shareRoot, g_photos;
std::vector<std::string> g_files;

std::string SystemProgram(const std::string& program) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(folder) + "/" + program;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Starts `args` (args[0] a full path) without a shell, its output written to `output`: its pid,
// or -1.
pid_t Start(std::vector<std::string> args, const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Finish(pid_t pid) {
  int status = 0;
  if (pid < 0) return -1;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& args) { return Finish(Start(args)); }

bool IsMountPoint(const std::string& folder) {
  struct stat here {}, above {};
  return ::stat(folder.c_str(), &here) == 0 && ::stat((folder + "/..").c_str(), &above) == 0 &&
         here.st_dev != above.st_dev;
}

// The ssh server of the benchmark, serving g_root/served, and the sshfs mounts of it, one per
// round trip, made on first use.
class Share {
 public:
  ~Share() {
    for (auto& [rtt, mount] : mounts_) {
      if (Run({SystemProgram("fusermount"), "-u", mount.folder}) != 0) ::umount2(mount.folder.c_str(), MNT_DETACH);
      if (mount.sshfs > 0) {
        ::kill(mount.sshfs, SIGTERM);
        Finish(mount.sshfs);
      }
    }
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      Finish(server_);
    }
  }

  // Where the share of round trip `rtt` ms is mounted; "" with why_ when it cannot be.
  std::string Mounted(int rtt) {
    if (const auto it = mounts_.find(rtt); it != mounts_.end()) return it->second.folder;
    if (!Serve()) return {};
    Mount mount;
    mount.folder = (g_shareRoot / ("partage-" + std::to_string(rtt))).string();
    fs::create_directories(mount.folder);
    std::string options = "allow_other,ssh_command=" + SystemProgram("ssh") + ",IdentityFile=" + key_ +
                          ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes";
    options += rtt == 0 ? ",Port=" + std::to_string(port_)
                        : ",ProxyCommand=" MARAVEL_DELAY_RELAY " " + std::to_string(rtt * 500) + " " +
                              std::to_string(port_);
    const char* log = std::getenv("MARAVEL_BENCH_SFTP_LOG");
    if (log) options += ",sshfs_debug";
    mount.sshfs = Start({SystemProgram("sshfs"), "-f", "-F", "/dev/null", "-o", options,
                         "root@127.0.0.1:" + Served(), mount.folder},
                        log ? log : "/dev/null");
    for (int i = 0; mount.sshfs > 0 && i < 400 && !IsMountPoint(mount.folder); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (mount.sshfs <= 0 || !IsMountPoint(mount.folder)) {
      why_ = "sshfs could not mount the share";
      if (mount.sshfs > 0) {
        ::kill(mount.sshfs, SIGTERM);
        Finish(mount.sshfs);
      }
      return {};
    }
    return mounts_.emplace(rtt, mount).first->second.folder;
  }
  const std::string& Why() const { return why_; }
  // The served folder as the server's own disk has it.
  std::string Served() const { return (g_shareRoot / "servi").string(); }

 private:
  struct Mount {
    std::string folder;
    pid_t sshfs = -1;
  };

  bool Serve() {
    if (server_ > 0) return true;
    if (!why_.empty()) return false;
    if (::geteuid() != 0) return Refuse("the share needs the superuser");
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return Refuse("no /dev/fuse");
    for (const char* tool : {"sshd", "ssh-keygen", "ssh", "sshfs", "fusermount"})
      if (SystemProgram(tool).empty()) return Refuse(std::string("no ") + tool);
    const fs::path ssh = g_shareRoot / "ssh";
    fs::create_directories(ssh);
    fs::create_directories(Served());
    fs::create_directories("/run/sshd");
    const std::string host = (ssh / "cle_serveur").string();
    key_ = (ssh / "cle_client").string();
    for (const std::string& k : {host, key_})
      if (Run({SystemProgram("ssh-keygen"), "-q", "-t", "ed25519", "-N", "", "-f", k}) != 0)
        return Refuse("ssh-keygen failed");
    port_ = FreePort();
    const std::string config = (ssh / "sshd_config").string();
    std::ofstream(config) << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey \"" << host
                          << "\"\nPermitRootLogin prohibit-password\nStrictModes no\nAuthorizedKeysFile \"" << key_
                          << ".pub\"\nUsePAM no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                          << "PidFile none\nSubsystem sftp internal-sftp\n";
    server_ = Start({SystemProgram("sshd"), "-D", "-f", config, "-E", (ssh / "sshd.log").string()});
    for (int i = 0; server_ > 0 && i < 200; ++i) {
      if (Listening()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return Refuse("no ssh server could be started on 127.0.0.1");
  }

  bool Refuse(const std::string& why) {
    why_ = why;
    return false;
  }

  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
  }

  bool Listening() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port_));
    const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return up;
  }

  std::map<int, Mount> mounts_;
  pid_t server_ = -1;
  int port_ = 0;
  std::string key_;
  std::string why_;
};

std::unique_ptr<Share> g_share;
int g_folders = 0;

Window1& W() { return Window1::instance(); }

// A new empty folder on the share mounted at `mount`, made through the share: its name there.
std::string NewFolder(const std::string& mount) {
  const std::string name = "copie-" + std::to_string(++g_folders);
  fs::create_directory(mount + "/" + name);
  return name;
}

// How many files the served folder `name` holds, read on the server's own disk.
int Count(const std::string& name) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(g_share->Served() + "/" + name)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Each iteration: the copy run into a new folder (its time is the iteration's), then cp into
// another.
void BM_ShareCopyAsTheyAreVsCp(benchmark::State& state) {
  const int rtt = static_cast<int>(state.range(0));
  const std::string mount = g_share->Mounted(rtt);
  if (mount.empty()) {
    state.SkipWithError(("skipped: the share cannot be made here: " + g_share->Why()).c_str());
    return;
  }
  W().Control<fw::CheckBox>("CheckBox9").SetValue(false);
  W().Control<fw::CheckBox>("CheckBox10").SetValue(false);
  W().Control<fw::PopupMenu>("PopupMenu7").SetListIndex(0);
  W().Control<fw::EditField>("Change_name").SetText("%S");
  double run = 0, cp = 0;
  for (auto _ : state) {
    const std::string runFolder = NewFolder(mount);
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(mount + "/" + runFolder));
    const Clock::time_point start = Clock::now();
    W().Control<fw::BevelButton>("BevelButton12").Push();
    const double runSeconds = Seconds(start);
    state.SetIterationTime(runSeconds);
    if (fw::DialogScript::Pending() != 0 || Count(runFolder) != kPhotos) {
      state.SkipWithError("the run did not copy every photo");
      break;
    }
    const std::string cpFolder = NewFolder(mount);
    std::vector<std::string> args = {SystemProgram("cp")};
    args.insert(args.end(), g_files.begin(), g_files.end());
    args.push_back(mount + "/" + cpFolder);
    const Clock::time_point cpStart = Clock::now();
    const int status = Run(args);
    const double cpSeconds = Seconds(cpStart);
    if (status != 0 || Count(cpFolder) != kPhotos) {
      state.SkipWithError("cp did not copy every photo");
      break;
    }
    run += runSeconds;
    cp += cpSeconds;
    std::error_code ec;
    fs::remove_all(g_share->Served() + "/" + runFolder, ec);
    fs::remove_all(g_share->Served() + "/" + cpFolder, ec);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["run_s"] = run / n;
  state.counters["cp_s"] = cp / n;
  state.counters["run_per_cp"] = cp > 0 ? run / cp : 0;
}
BENCHMARK(BM_ShareCopyAsTheyAreVsCp)
    ->Arg(0)
    ->Arg(4)
    ->Arg(10)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = benchmain::MakeScratchRoot("share-copy-bench");
  g_shareRoot = fs::temp_directory_path() / ("share-copy-bench-share-" + std::to_string(getpid()));
  g_photos = root / "photos";
  fs::create_directories(g_photos);
  // The main window finds no encoder to ask.
  setenv("PATH", (root / "bin").c_str(), 1);
  g_share = std::make_unique<Share>();
  const int status = benchmain::RunWithMainWindow(argc, argv, root, [] {
    g_files = benchphotos::WriteRepeatedPhotos(g_photos, kPhotos, kDistinct);
    fw::ListBox& list = W().Control<fw::ListBox>("Listbox1");
    for (const std::string& file : g_files) Module1::add_picture(list, file, 0);
  });
  g_share.reset();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_shareRoot, ec))
    if (IsMountPoint(e.path().string())) return status;  // never removed through a mount
  fs::remove_all(g_shareRoot, ec);
  return status;
}
