#pragma once

#include "framework/core/FolderItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// Random-access reading and writing of a file's bytes, or of bytes in memory.
//
// Numbers are read and written in the byte order that LittleEndian names (big-endian unless it
// is set). A read at or past the end, or one that would run past it, gives 0 (Read gives the
// bytes that are left) and leaves the position at the end: reading never throws.
class BinaryStream {
 public:
  // An existing file, for reading (or for reading and writing); none when it cannot be opened.
  static std::unique_ptr<BinaryStream> Open(const FolderItem& file, bool readWrite = false);
  // A new file for writing and reading; an existing file is emptied when overwrite is true and
  // makes Create fail otherwise.
  static std::unique_ptr<BinaryStream> Create(const FolderItem& file, bool overwrite);
  // A stream over a copy of bytes in memory; Data() gives the bytes as they stand.
  explicit BinaryStream(std::string bytes = {});
  ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  bool LittleEndian = false;

  std::int64_t Position() const { return pos_; }
  void SetPosition(std::int64_t position) { pos_ = position < 0 ? 0 : position; }
  std::int64_t Length() const { return length_; }
  bool EndOfFile() const { return pos_ >= length_; }

  std::uint8_t ReadUInt8();
  std::int8_t ReadInt8();
  std::uint16_t ReadUInt16();
  std::int16_t ReadInt16();
  std::uint32_t ReadUInt32();
  std::int32_t ReadInt32();
  std::uint64_t ReadUInt64();
  std::int64_t ReadInt64();
  float ReadSingle();
  double ReadDouble();
  std::string Read(std::size_t count);

  // Writes at the position and moves past what was written; false when the stream is not
  // writable or the write failed.
  bool WriteUInt8(std::uint8_t v);
  bool WriteInt8(std::int8_t v);
  bool WriteUInt16(std::uint16_t v);
  bool WriteInt16(std::int16_t v);
  bool WriteUInt32(std::uint32_t v);
  bool WriteInt32(std::int32_t v);
  bool WriteUInt64(std::uint64_t v);
  bool WriteInt64(std::int64_t v);
  bool WriteSingle(float v);
  bool WriteDouble(double v);
  bool Write(std::string_view bytes);

  const std::string& Data() const { return memory_; }
  // Close the file; later reads give 0 and writes fail. False when the file could not be
  // closed cleanly.
  bool Close();

 private:
  BinaryStream(int fd, bool writable, std::int64_t length);
  bool readExact(void* out, std::size_t n);
  std::uint64_t readNumber(std::size_t n);
  bool writeNumber(std::uint64_t v, std::size_t n);
  bool writeAt(const char* data, std::size_t n);

  int fd_ = -1;
  bool file_ = false;
  bool writable_ = true;
  std::int64_t pos_ = 0;
  std::int64_t length_ = 0;
  std::string memory_;
  // Read cache of a file stream: bytes [cacheStart_, cacheStart_ + cache_.size()).
  std::string cache_;
  std::int64_t cacheStart_ = 0;
};

}  // namespace fw
