// A road with a delay, for the benchmarks of copies onto a share: an ssh ProxyCommand that
// relays its standard input to a TCP port of 127.0.0.1 and what comes back to its standard
// output, holding every chunk US microseconds in each direction, as a network with a round
// trip of twice that would. Chunks are held, not the road: what follows a chunk is read at once
// and leaves US after it came, so the bytes flow as fast as without the delay.
//
//   delay_relay US PORT
//
// One thread and poll: a hand-over between threads at each chunk would add its own delay.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point due;
  std::vector<char> bytes;
  std::size_t sent = 0;
};

// One direction: what was read from `from`, waiting to be written to `to`.
struct Direction {
  int from = -1;
  int to = -1;
  bool ended = false;  // `from` is at its end
  bool closed = false;
  std::deque<Chunk> held;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: delay_relay US PORT\n");
    return 2;
  }
  const std::chrono::microseconds delay(std::atoll(argv[1]));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<unsigned short>(std::atoi(argv[2])));
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("delay_relay: connect");
    return 1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (const int f : {0, 1, fd}) ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) | O_NONBLOCK);

  Direction dirs[2];
  dirs[0].from = 0;
  dirs[0].to = fd;
  dirs[1].from = fd;
  dirs[1].to = 1;
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const Clock::time_point now = Clock::now();
    pollfd polls[4];
    int count = 0;
    long long timeout = -1;  // nanoseconds
    int index[4];
    for (int d = 0; d < 2; ++d) {
      Direction& dir = dirs[d];
      if (!dir.ended) {
        polls[count] = {dir.from, POLLIN, 0};
        index[count++] = d;
      }
      if (!dir.held.empty() && !dir.closed) {
        const Chunk& c = dir.held.front();
        if (c.due <= now) {
          polls[count] = {dir.to, POLLOUT, 0};
          index[count++] = 2 + d;
        } else {
          const long long wait = std::chrono::nanoseconds(c.due - now).count();
          if (timeout < 0 || wait < timeout) timeout = wait;
        }
      }
    }
    // The server's side ended and everything it sent is out: nothing more to do.
    if (dirs[1].ended && dirs[1].held.empty()) return 0;
    if (count == 0 && timeout < 0) return 0;
    const timespec wait{static_cast<time_t>(timeout / 1000000000), static_cast<long>(timeout % 1000000000)};
    if (::ppoll(polls, static_cast<nfds_t>(count), timeout < 0 ? nullptr : &wait, nullptr) < 0 && errno != EINTR)
      return 1;
    for (int i = 0; i < count; ++i) {
      if (polls[i].revents == 0) continue;
      Direction& dir = dirs[index[i] % 2];
      if (index[i] < 2) {
        const ssize_t n = ::read(dir.from, buffer.data(), buffer.size());
        if (n > 0) {
          dir.held.push_back(Chunk{Clock::now() + delay, std::vector<char>(buffer.data(), buffer.data() + n)});
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          dir.ended = true;
        }
      } else {
        Chunk& c = dir.held.front();
        const ssize_t n = ::write(dir.to, c.bytes.data() + c.sent, c.bytes.size() - c.sent);
        if (n > 0) {
          c.sent += static_cast<std::size_t>(n);
          if (c.sent == c.bytes.size()) dir.held.pop_front();
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          dir.closed = true;
          dir.held.clear();
        }
      }
    }
    // What the client sent is all through: the server is told no more comes.
    if (dirs[0].ended && dirs[0].held.empty() && !dirs[0].closed) {
      ::shutdown(fd, SHUT_WR);
      dirs[0].closed = true;
    }
  }
}
