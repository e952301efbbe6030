#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace metadata {

// Reads a file (or a block of memory) as numbers and bytes in a chosen byte order. Reads at or
// past the end give 0 (or fewer bytes) and never fail; the position may go past the end.
//
// A hostile file can make nested structures point at the same bytes again and again. Every byte
// handed out is counted against a budget of a few times the file's size; once it is used up the
// reader behaves as if at the end of the file, so every walk over it ends.
class ByteReader {
 public:
  ByteReader() = default;
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // False when the path is not a regular file that can be opened for reading.
  bool OpenFile(const std::string& path);
  // The memory must outlive the reading.
  void OpenMemory(const void* data, std::size_t size);
  void Close();

  std::uint64_t Size() const { return size_; }
  std::uint64_t Position() const { return pos_; }
  void SetPosition(std::uint64_t pos) { pos_ = pos; }
  void Skip(std::uint64_t n) { pos_ = n > UINT64_MAX - pos_ ? UINT64_MAX : pos_ + n; }
  // At or past the end of the data, or the read budget is used up.
  bool Eof() const { return pos_ >= size_ || budget_ == 0; }
  // Bytes that can still be read from the position.
  std::uint64_t BytesLeft() const {
    if (pos_ >= size_) return 0;
    return size_ - pos_ < budget_ ? size_ - pos_ : budget_;
  }

  // Byte order of the multi-byte reads: false = big-endian ("MM"), true = little-endian ("II").
  bool LittleEndian = false;

  std::uint8_t ReadU8() {
    if (InWindow(1)) {
      --budget_;
      return win_[pos_++ - winStart_];
    }
    unsigned char b = 0;
    Fetch(&b, 1);
    return b;
  }
  std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
  std::uint16_t ReadU16() {
    unsigned char b[2];
    Get(b, 2);
    return LittleEndian ? static_cast<std::uint16_t>(b[0] | b[1] << 8)
                        : static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }
  std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
  std::uint32_t ReadU32() {
    unsigned char b[4];
    Get(b, 4);
    return LittleEndian ? (std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 |
                           std::uint32_t(b[1]) << 8 | b[0])
                        : (std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                           std::uint32_t(b[2]) << 8 | b[3]);
  }
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  std::uint64_t ReadU64() {
    const std::uint64_t a = ReadU32(), b = ReadU32();
    return LittleEndian ? (b << 32 | a) : (a << 32 | b);
  }
  float ReadF32() {
    const std::uint32_t bits = ReadU32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  double ReadF64() {
    const std::uint64_t bits = ReadU64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  // Up to n bytes as they stand in the file (fewer at the end); the position moves n bytes.
  std::string ReadBytes(std::uint64_t n);
  // Reads bytes until one equal to `value` has been read or the position reaches `limit`;
  // true when the byte was found (the position is then just after it).
  bool SkipPast(std::uint8_t value, std::uint64_t limit);

 private:
  bool InWindow(std::size_t n) const {
    return pos_ >= winStart_ && pos_ - winStart_ + n <= winLen_ && budget_ >= n;
  }
  void Get(unsigned char* dst, std::size_t n) {
    if (InWindow(n)) {
      std::memcpy(dst, win_ + (pos_ - winStart_), n);
      pos_ += n;
      budget_ -= n;
    } else {
      Fetch(dst, n);
    }
  }
  // Copies what is there, fills the rest with zeros, moves n bytes; returns the bytes copied.
  std::size_t Fetch(unsigned char* dst, std::size_t n);
  bool Refill(std::uint64_t at);

  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  const unsigned char* win_ = nullptr;  // bytes [winStart_, winStart_ + winLen_) of the data
  std::uint64_t winStart_ = 0;
  std::uint64_t winLen_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
  std::uint64_t budget_ = 0;
};

}  // namespace metadata
