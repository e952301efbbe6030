#include "metadata/ByteReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace metadata {

namespace {

// Metadata sits in the first kilobytes of a picture; a small window keeps the cost of a read
// independent of the picture's size.
constexpr std::size_t kWindow = 16 * 1024;

// A sound file has each of its bytes read about once.
std::uint64_t BudgetFor(std::uint64_t size) {
  constexpr std::uint64_t kSlack = 4 * 1024;
  return size > (UINT64_MAX - kSlack) / 3 ? UINT64_MAX : size * 3 + kSlack;
}

}  // namespace

ByteReader::~ByteReader() { Close(); }

void ByteReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  win_ = nullptr;
  winStart_ = winLen_ = size_ = pos_ = budget_ = 0;
}

bool ByteReader::OpenFile(const std::string& path) {
  Close();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return false;
  // Checked again on the opened file, which may have been swapped for a pipe since the look
  // above; not blocking, as opening a pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    ::close(fd);
    return false;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the window is the buffer
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    Close();
    return false;
  }
  const long end = std::ftell(file_);
  if (end < 0) {
    Close();
    return false;
  }
  size_ = static_cast<std::uint64_t>(end);
  budget_ = BudgetFor(size_);
  buffer_.resize(kWindow);
  return true;
}

void ByteReader::OpenMemory(const void* data, std::size_t size) {
  Close();
  win_ = static_cast<const unsigned char*>(data);
  winLen_ = size_ = size;
  budget_ = BudgetFor(size_);
}

bool ByteReader::Refill(std::uint64_t at) {
  if (!file_ || at >= size_ || at > static_cast<std::uint64_t>(LONG_MAX)) return false;
  if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) return false;
  const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  win_ = buffer_.data();
  winStart_ = at;
  winLen_ = got;
  return got > 0;
}

std::size_t ByteReader::Fetch(unsigned char* dst, std::size_t n) {
  std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(n, BytesLeft()));
  std::size_t copied = 0;
  while (copied < avail) {
    const std::uint64_t at = pos_ + copied;
    if (win_ && at >= winStart_ && at < winStart_ + winLen_) {
      const std::size_t k = static_cast<std::size_t>(
          std::min<std::uint64_t>(avail - copied, winStart_ + winLen_ - at));
      std::memcpy(dst + copied, win_ + (at - winStart_), k);
      copied += k;
    } else if (file_ && avail - copied >= buffer_.size()) {
      // A large block goes straight to its destination.
      if (at > static_cast<std::uint64_t>(LONG_MAX) ||
          std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0)
        break;
      const std::size_t got = std::fread(dst + copied, 1, avail - copied, file_);
      copied += got;
      if (got == 0) break;
    } else if (!Refill(at)) {
      break;
    }
  }
  std::memset(dst + copied, 0, n - copied);
  budget_ -= copied;
  Skip(n);
  return copied;
}

std::string ByteReader::ReadBytes(std::uint64_t n) {
  const std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(n, BytesLeft()));
  std::string out(avail, '\0');
  const std::uint64_t start = pos_;
  const std::size_t got = Fetch(reinterpret_cast<unsigned char*>(out.data()), avail);
  out.resize(got);
  pos_ = start;
  Skip(n);
  return out;
}

bool ByteReader::SkipPast(std::uint8_t value, std::uint64_t limit) {
  while (pos_ < limit) {
    if (Eof()) {
      // Past the end every byte reads as 0.
      if (value == 0) {
        Skip(1);
        return true;
      }
      pos_ = limit;
      return false;
    }
    if (!InWindow(1) && !Refill(pos_)) {
      if (ReadU8() == value) return true;
      continue;
    }
    const std::uint64_t span = std::min<std::uint64_t>(
        {limit - pos_, winStart_ + winLen_ - pos_, budget_});
    const unsigned char* from = win_ + (pos_ - winStart_);
    const void* hit = std::memchr(from, value, static_cast<std::size_t>(span));
    const std::uint64_t used =
        hit ? static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - from) + 1 : span;
    pos_ += used;
    budget_ -= used;
    if (hit) return true;
  }
  return false;
}

}  // namespace metadata
