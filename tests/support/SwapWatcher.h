// Another member of a shared folder, as the tests play one: it watches the folder and, as soon
// as an entry that it is after appears and holds something (the program has its item in it),
// renames that entry away and puts in its place a symbolic link to a place of its choosing (a
// private file or folder of the user's).
#pragma once

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace testswap {

class SwapWatcher {
 public:
  SwapWatcher(std::string folder, std::function<bool(std::string_view)> after, std::string linkTarget)
      : folder_(std::move(folder)), after_(std::move(after)), link_(std::move(linkTarget)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder_.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0) thread_ = std::thread([this] { Watch(); });
  }
  ~SwapWatcher() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  SwapWatcher(const SwapWatcher&) = delete;
  SwapWatcher& operator=(const SwapWatcher&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // How many entries it has replaced by its link.
  int Swaps() const { return swaps_.load(); }

 private:
  void Watch() {
    std::set<std::string> done;
    alignas(inotify_event) char buffer[16384];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        const std::string name = event->name;
        if (name.ends_with(".pris") || done.count(name) > 0 || !after_(name)) continue;
        const std::string path = folder_ + "/" + name;
        WaitUntilItHoldsSomething(path);
        if (std::rename(path.c_str(), (path + ".pris").c_str()) != 0) continue;
        done.insert(name);
        if (::symlink(link_.c_str(), path.c_str()) == 0) ++swaps_;
      }
    }
  }

  // For at most two seconds: a folder that stays empty is taken as it is.
  static void WaitUntilItHoldsSomething(const std::string& path) {
    for (int i = 0; i < 2000; ++i) {
      DIR* dir = ::opendir(path.c_str());
      if (!dir) return;
      bool holds = false;
      while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") holds = true;
      }
      ::closedir(dir);
      if (holds) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::string folder_;
  std::function<bool(std::string_view)> after_;
  std::string link_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

}  // namespace testswap
