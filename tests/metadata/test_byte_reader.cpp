// The byte reader: byte orders, reads past the end, and the file window against memory.

#include <gtest/gtest.h>

#include <random>

#include "metadata/ByteReader.h"
#include "metadata/MetadataFixtures.h"

namespace {

using fixtures::Bytes;

TEST(ByteReader, NumbersInBothByteOrders) {
  const Bytes data("\x12\x34\x56\x78\xFF\xFE\x3F\xF8\x00\x00\x00\x00\x00\x00", 14);
  metadata::ByteReader r;
  r.OpenMemory(data.data(), data.size());
  EXPECT_EQ(r.ReadU16(), 0x1234);
  r.LittleEndian = true;
  EXPECT_EQ(r.ReadU16(), 0x7856);
  EXPECT_EQ(r.ReadI16(), -257);  // FF FE read little-endian
  r.SetPosition(0);
  EXPECT_EQ(r.ReadU32(), 0x78563412u);
  r.LittleEndian = false;
  r.SetPosition(0);
  EXPECT_EQ(r.ReadU32(), 0x12345678u);
  EXPECT_EQ(r.ReadI8(), -1);
  EXPECT_EQ(r.ReadU8(), 0xFE);
  EXPECT_DOUBLE_EQ(r.ReadF64(), 1.5);
}

TEST(ByteReader, ReadsPastTheEndGiveZero) {
  const Bytes data("\xAA\xBB\xCC", 3);
  metadata::ByteReader r;
  r.OpenMemory(data.data(), data.size());
  r.SetPosition(2);
  EXPECT_EQ(r.ReadU32(), 0xCC000000u);  // the byte that is there, then zeros
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.Position(), 6u);
  EXPECT_EQ(r.ReadU8(), 0);
  EXPECT_EQ(r.ReadF64(), 0.0);
  r.SetPosition(1);
  EXPECT_EQ(r.ReadBytes(100), Bytes("\xBB\xCC", 2));
  EXPECT_EQ(r.Position(), 101u);
  r.SetPosition(UINT64_MAX - 1);
  r.Skip(10);
  EXPECT_EQ(r.Position(), UINT64_MAX);
  EXPECT_EQ(r.ReadBytes(UINT64_MAX), "");
}

TEST(ByteReader, SkipPastFindsTheByteOrStopsAtTheLimit) {
  const Bytes data("abc\0def", 7);
  metadata::ByteReader r;
  r.OpenMemory(data.data(), data.size());
  EXPECT_TRUE(r.SkipPast(0, 7));
  EXPECT_EQ(r.Position(), 4u);
  EXPECT_FALSE(r.SkipPast(0, 6));
  EXPECT_EQ(r.Position(), 6u);
  // Past the end every byte reads as zero.
  EXPECT_TRUE(r.SkipPast(0, 100));
  EXPECT_EQ(r.Position(), 8u);
}

TEST(ByteReader, MissingFileAndFolderDoNotOpen) {
  metadata::ByteReader r;
  EXPECT_FALSE(r.OpenFile("/nonexistent/maravel/file.jpg"));
  EXPECT_FALSE(r.OpenFile(std::filesystem::temp_directory_path().string()));
}

// The file reader keeps a window of the file; every read, wherever it falls relative to the
// window, must give what the same read gives on the bytes in memory.
TEST(ByteReader, FileReadsMatchMemoryReadsAcrossTheWindow) {
  std::mt19937 rng(42);
  Bytes data(100000, '\0');
  for (auto& c : data) c = char(rng() & 0xFF);
  data[50000] = '\0';
  fixtures::TempFile file(data);
  metadata::ByteReader f, m;
  ASSERT_TRUE(f.OpenFile(file.Path()));
  ASSERT_EQ(f.Size(), data.size());
  for (int step = 0; step < 20000; ++step) {
    if (step % 10 == 0) {  // fresh readers before the read budget runs out
      ASSERT_TRUE(f.OpenFile(file.Path()));
      m.OpenMemory(data.data(), data.size());
    }
    const std::uint64_t pos = rng() % (data.size() + 100);
    f.SetPosition(pos);
    m.SetPosition(pos);
    const bool little = rng() & 1;
    f.LittleEndian = m.LittleEndian = little;
    switch (rng() % 6) {
      case 0: ASSERT_EQ(f.ReadU8(), m.ReadU8()) << pos; break;
      case 1: ASSERT_EQ(f.ReadU16(), m.ReadU16()) << pos; break;
      case 2: ASSERT_EQ(f.ReadU32(), m.ReadU32()) << pos; break;
      case 3: {
        const std::uint64_t n = rng() % 40000;
        ASSERT_EQ(f.ReadBytes(n), m.ReadBytes(n)) << pos << " " << n;
        break;
      }
      case 4: {
        const std::uint64_t limit = pos + rng() % 70000;
        const std::uint8_t value = rng() % 4 == 0 ? 0 : std::uint8_t(rng() & 0xFF);
        ASSERT_EQ(f.SkipPast(value, limit), m.SkipPast(value, limit)) << pos;
        break;
      }
      default: ASSERT_EQ(f.ReadU64(), m.ReadU64()) << pos; break;
    }
    ASSERT_EQ(f.Position(), m.Position());
    ASSERT_EQ(f.Eof(), m.Eof());
  }
}

TEST(ByteReader, ABudgetOfReadsEndsEveryWalk) {
  const Bytes data(1000, 'x');
  metadata::ByteReader r;
  r.OpenMemory(data.data(), data.size());
  std::uint64_t total = 0;
  for (;;) {
    r.SetPosition(0);
    if (r.Eof()) break;
    total += r.ReadBytes(1000).size();
    ASSERT_LT(total, 10000000u);
  }
  // A few times the file's size plus a fixed allowance, then nothing more is handed out.
  EXPECT_GE(total, 4000u);
  r.SetPosition(0);
  EXPECT_EQ(r.ReadU8(), 0);
  EXPECT_EQ(r.BytesLeft(), 0u);
}

}  // namespace
