/*
 * Reads and writes bytes at a movable position, either over a file descriptor or over a string
 * held in memory. Each read goes through readExact, which copies from memory or from a 64 KiB
 * window filled by pread at the position. Each write goes through writeAt, which grows the string
 * or calls pwrite and then drops that window. Numbers are built from bytes, or split into them, in
 * readNumber and writeNumber, in the order LittleEndian names. The length of a file is taken from
 * fstat at opening and then grown by writes.
 */
#include "framework/core/BinaryStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace fw {

namespace {
// Each refill asks for this many bytes at once, so reading small numbers one after another costs
// one system call per 64 KiB rather than one per value.
constexpr std::size_t kCacheSize = 64 * 1024;
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& file, bool readWrite) {
  if (file.IsNull()) return nullptr;
  // Not blocking: opening a pipe would otherwise wait for its other end, possibly for ever.
  const int fd = ::open(file.NativePath().c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Only regular files are kept: the length comes from st_size, which a pipe or device does not
  // give.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, readWrite, st.st_size));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& file, bool overwrite) {
  if (file.IsNull()) return nullptr;
  // Without overwrite, O_EXCL makes open fail when the name already exists; with it, O_TRUNC
  // empties the file, so the length starts at 0 in both cases.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  const int fd = ::open(file.NativePath().c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, true, 0));
}

BinaryStream::BinaryStream(std::string bytes) : length_(static_cast<std::int64_t>(bytes.size())), memory_(std::move(bytes)) {}

BinaryStream::BinaryStream(int fd, bool writable, std::int64_t length)
    : fd_(fd), file_(true), writable_(writable), length_(length) {}

BinaryStream::~BinaryStream() { Close(); }

bool BinaryStream::Close() {
  // A memory stream is left as it is. Closing a file zeroes the length and position, so every
  // later read fails its end check and every write fails on writable_.
  if (!file_ || fd_ < 0) return true;
  const int rc = ::close(fd_);
  fd_ = -1;
  writable_ = false;
  length_ = 0;
  pos_ = 0;
  cache_.clear();
  return rc == 0;
}

bool BinaryStream::readExact(void* out, std::size_t n) {
  // The whole read must fit before any byte is copied. For example, with length 10, position 8 and
  // n 4, the read fails and leaves the position at 10.
  if (pos_ < 0 || pos_ >= length_ || static_cast<std::int64_t>(n) > length_ - pos_) {
    pos_ = std::max(pos_, length_);
    return false;
  }
  if (!file_) {
    std::memcpy(out, memory_.data() + pos_, n);
    pos_ += static_cast<std::int64_t>(n);
    return true;
  }
  auto* dst = static_cast<char*>(out);
  while (n > 0) {
    const std::int64_t cacheEnd = cacheStart_ + static_cast<std::int64_t>(cache_.size());
    // The window is refilled whenever the position lies outside it, reading at the position itself
    // so that the window starts there.
    if (pos_ < cacheStart_ || pos_ >= cacheEnd) {
      cache_.resize(kCacheSize);
      ssize_t got;
      do got = ::pread(fd_, cache_.data(), kCacheSize, pos_);
      while (got < 0 && errno == EINTR);
      // Zero bytes, or an error, where length_ said bytes remain (the file shrank, or the disk
      // failed): the read fails as it does at the end.
      if (got <= 0) {
        cache_.clear();
        pos_ = length_;
        return false;
      }
      cache_.resize(static_cast<std::size_t>(got));
      cacheStart_ = pos_;
      // Goes back round to copy from the window just filled; a read longer than the window takes
      // several refills.
      continue;
    }
    const auto take = std::min<std::size_t>(n, static_cast<std::size_t>(cacheEnd - pos_));
    std::memcpy(dst, cache_.data() + (pos_ - cacheStart_), take);
    dst += take;
    n -= take;
    pos_ += static_cast<std::int64_t>(take);
  }
  return true;
}

// Bytes are folded into v most significant first: big-endian takes them in order, little-endian
// takes them from the last. Bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian; a failed
// read gives 0.
std::uint64_t BinaryStream::readNumber(std::size_t n) {
  unsigned char b[8] = {};
  if (!readExact(b, n)) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = LittleEndian ? n - 1 - i : i;
    v = (v << 8) | b[k];
  }
  return v;
}

// Signed reads narrow the unsigned value to their width, so a top bit of 1 comes out negative;
// floats take the bits as they are.
std::uint8_t BinaryStream::ReadUInt8() { return static_cast<std::uint8_t>(readNumber(1)); }
std::int8_t BinaryStream::ReadInt8() { return static_cast<std::int8_t>(readNumber(1)); }
std::uint16_t BinaryStream::ReadUInt16() { return static_cast<std::uint16_t>(readNumber(2)); }
std::int16_t BinaryStream::ReadInt16() { return static_cast<std::int16_t>(readNumber(2)); }
std::uint32_t BinaryStream::ReadUInt32() { return static_cast<std::uint32_t>(readNumber(4)); }
std::int32_t BinaryStream::ReadInt32() { return static_cast<std::int32_t>(readNumber(4)); }
std::uint64_t BinaryStream::ReadUInt64() { return readNumber(8); }
std::int64_t BinaryStream::ReadInt64() { return static_cast<std::int64_t>(readNumber(8)); }
float BinaryStream::ReadSingle() { return std::bit_cast<float>(static_cast<std::uint32_t>(readNumber(4))); }
double BinaryStream::ReadDouble() { return std::bit_cast<double>(readNumber(8)); }

std::string BinaryStream::Read(std::size_t count) {
  // count is clipped to what remains: with length 10, position 7 and count 5, three bytes come
  // back.
  if (pos_ >= length_) return {};
  const auto n = std::min<std::size_t>(count, static_cast<std::size_t>(length_ - pos_));
  std::string out(n, '\0');
  if (!readExact(out.data(), n)) return {};
  return out;
}

bool BinaryStream::writeAt(const char* data, std::size_t n) {
  if (!writable_) return false;
  if (!file_) {
    // A memory write past the end fills the gap with zero bytes: with size 4, position 6 and 2
    // bytes, the size becomes 8 and bytes 4 and 5 are zero.
    const auto end = static_cast<std::size_t>(pos_) + n;
    if (memory_.size() < end) memory_.resize(end, '\0');
    std::memcpy(memory_.data() + pos_, data, n);
  } else {
    if (fd_ < 0) return false;
    // The window is dropped so that later reads see the bytes just written.
    cache_.clear();
    std::size_t done = 0;
    while (done < n) {
      // Written at an explicit offset, so the descriptor's own offset is never used. A partial
      // write goes on from where it stopped, and an interrupted call is tried again.
      const ssize_t w = ::pwrite(fd_, data + done, n - done, pos_ + static_cast<std::int64_t>(done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
  }
  pos_ += static_cast<std::int64_t>(n);
  length_ = std::max(length_, pos_);
  return true;
}

// Byte i, counted from the least significant, lands at index i little-endian and at index n-1-i
// big-endian: 0x1234 with n 2, big-endian, gives b[0] 0x12 and b[1] 0x34.
bool BinaryStream::writeNumber(std::uint64_t v, std::size_t n) {
  char b[8];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = LittleEndian ? i : n - 1 - i;
    b[k] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return writeAt(b, n);
}

bool BinaryStream::WriteUInt8(std::uint8_t v) { return writeNumber(v, 1); }
bool BinaryStream::WriteInt8(std::int8_t v) { return writeNumber(static_cast<std::uint8_t>(v), 1); }
bool BinaryStream::WriteUInt16(std::uint16_t v) { return writeNumber(v, 2); }
bool BinaryStream::WriteInt16(std::int16_t v) { return writeNumber(static_cast<std::uint16_t>(v), 2); }
bool BinaryStream::WriteUInt32(std::uint32_t v) { return writeNumber(v, 4); }
bool BinaryStream::WriteInt32(std::int32_t v) { return writeNumber(static_cast<std::uint32_t>(v), 4); }
bool BinaryStream::WriteUInt64(std::uint64_t v) { return writeNumber(v, 8); }
bool BinaryStream::WriteInt64(std::int64_t v) { return writeNumber(static_cast<std::uint64_t>(v), 8); }
bool BinaryStream::WriteSingle(float v) { return writeNumber(std::bit_cast<std::uint32_t>(v), 4); }
bool BinaryStream::WriteDouble(double v) { return writeNumber(std::bit_cast<std::uint64_t>(v), 8); }
bool BinaryStream::Write(std::string_view bytes) { return writeAt(bytes.data(), bytes.size()); }

}  // namespace fw

