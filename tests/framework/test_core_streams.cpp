/*
 * Tests the binary stream, the text streams and the atomic file write. BinaryStream reads and
 * writes integers and floats in the byte order set by its LittleEndian field, from bytes held in
 * memory or from a file given by Open or Create, and any read that runs short gives zero.
 * TextOutputStream creates or appends lines and TextInputStream splits them again.
 * WriteFileAtomically replaces a file whole or not at all, optionally reporting the system's error
 * number, and is checked under a file size limit and through a symbolic link.
 */
#include "framework/core/AtomicWrite.h"
#include "framework/core/BinaryStream.h"
#include "framework/core/TextInputStream.h"
#include "framework/core/TextOutputStream.h"

#include "framework/CoreTestUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

using namespace fw;
using coretest::readFile;
using coretest::TempFolder;
using coretest::writeFile;

namespace {

// The length is given so that the string keeps all ten bytes; the last two, 0xFF 0xFE, give the
// negative values read below.
const std::string kBytes("\x01\x02\x03\x04\x05\x06\x07\x08\xFF\xFE", 10);

TEST(CoreBinaryStream, ByteOrderFlag) {
  BinaryStream big(kBytes);
  EXPECT_FALSE(big.LittleEndian) << "big-endian unless set";
  // Big-endian: bytes 01 02 give 0x0102, then 03 04 05 06 give 0x03040506, leaving the position at
  // 6.
  EXPECT_EQ(big.ReadUInt16(), 0x0102);
  EXPECT_EQ(big.ReadUInt32(), 0x03040506u);
  big.LittleEndian = true;
  // Switching order mid-stream takes effect at once: bytes 07 08 now read as 0x0807.
  EXPECT_EQ(big.ReadUInt16(), 0x0807);
  EXPECT_EQ(big.ReadInt16(), -257) << "FF FE little-endian is 0xFEFF";
  EXPECT_TRUE(big.EndOfFile());

  BinaryStream s(kBytes);
  s.LittleEndian = true;
  EXPECT_EQ(s.ReadUInt32(), 0x04030201u);
  s.SetPosition(8);
  // Byte 8 is 0xFF, which as a signed byte is -1.
  EXPECT_EQ(s.ReadInt8(), -1);
  EXPECT_EQ(s.ReadUInt8(), 0xFE);
  s.SetPosition(0);
  EXPECT_EQ(s.Read(3), std::string("\x01\x02\x03"));
  EXPECT_EQ(s.Position(), 3);
}

TEST(CoreBinaryStream, ReadsAtOrPastTheEndGiveZero) {
  BinaryStream s(std::string("\x01\x02\x03", 3));
  s.SetPosition(1);
  // From position 1 only bytes 02 03 remain, so the four-byte read fails, gives 0, and still moves
  // the position to 3.
  EXPECT_EQ(s.ReadUInt32(), 0u) << "only two bytes are left";
  EXPECT_EQ(s.Position(), 3) << "a short read ends at the end";
  EXPECT_TRUE(s.EndOfFile());
  EXPECT_EQ(s.ReadUInt8(), 0);
  EXPECT_EQ(s.ReadDouble(), 0.0);
  EXPECT_EQ(s.ReadSingle(), 0.0f);
  EXPECT_EQ(s.Read(10), "");
  // A position past the end is accepted; reads from it give zero rather than an error.
  s.SetPosition(1000);
  EXPECT_EQ(s.ReadInt32(), 0);
  s.SetPosition(1);
  EXPECT_EQ(s.Read(10), std::string("\x02\x03")) << "Read gives what is left";
  BinaryStream empty;
  EXPECT_TRUE(empty.EndOfFile());
  EXPECT_EQ(empty.ReadUInt16(), 0);
}

TEST(CoreBinaryStream, FileRoundTripOfEveryKind) {
  TempFolder t;
  const FolderItem f(t / "data.bin");
  for (bool little : {false, true}) {
    {
      auto out = BinaryStream::Create(f, true);
      ASSERT_TRUE(out);
      out->LittleEndian = little;
      EXPECT_TRUE(out->WriteUInt8(200));
      EXPECT_TRUE(out->WriteInt8(-5));
      EXPECT_TRUE(out->WriteUInt16(0xBEEF));
      EXPECT_TRUE(out->WriteInt16(-300));
      EXPECT_TRUE(out->WriteUInt32(0xDEADBEEF));
      EXPECT_TRUE(out->WriteInt32(-70000));
      EXPECT_TRUE(out->WriteSingle(1.5f));
      EXPECT_TRUE(out->WriteDouble(100.0));
      EXPECT_TRUE(out->Write("tail"));
      // 30 bytes in all; the double starts at offset 1+1+2+2+4+4+4 = 18, which the check after the
      // loop reads.
      EXPECT_EQ(out->Length(), 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 4);
      EXPECT_TRUE(out->Close());
    }
    auto in = BinaryStream::Open(f);
    ASSERT_TRUE(in);
    in->LittleEndian = little;
    EXPECT_EQ(in->ReadUInt8(), 200);
    EXPECT_EQ(in->ReadInt8(), -5);
    EXPECT_EQ(in->ReadUInt16(), 0xBEEF);
    EXPECT_EQ(in->ReadInt16(), -300);
    EXPECT_EQ(in->ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(in->ReadInt32(), -70000);
    EXPECT_EQ(in->ReadSingle(), 1.5f);
    EXPECT_EQ(in->ReadDouble(), 100.0);
    EXPECT_EQ(in->Read(4), "tail");
    EXPECT_EQ(in->ReadUInt8(), 0);
    EXPECT_FALSE(in->WriteUInt8(1)) << "opened for reading only";
  }
  const std::string bytes = readFile(f.NativePath());
  // The file holds the second pass, written little-endian, so the eight bytes of 100.0
  // (0x4059000000000000) come lowest first.
  EXPECT_EQ(bytes.substr(18, 8), std::string("\x00\x00\x00\x00\x00\x00\x59\x40", 8)) << "100.0 little-endian";
}

TEST(CoreBinaryStream, LargeFileReadByteByByteAcrossTheCache) {
  TempFolder t;
  std::string big(200000, '\0');
  // Byte i holds the low eight bits of i*7, so neighbouring bytes differ and a read from a wrong
  // offset shows in the value.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeFile(t / "big", big);
  auto in = BinaryStream::Open(FolderItem(t / "big"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Length(), 200000);
  bool same = true;
  for (std::size_t i = 0; i < big.size(); ++i) same &= in->ReadUInt8() == static_cast<unsigned char>(big[i]);
  EXPECT_TRUE(same);
  in->SetPosition(131070);  // across the boundary of two cache blocks
  in->LittleEndian = true;
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(big[i])); };
  // Little-endian puts byte 131070 lowest; the four bytes 131070 to 131073 straddle offset 131072.
  EXPECT_EQ(in->ReadUInt32(), b(131070) | b(131071) << 8 | b(131072) << 16 | b(131073) << 24);
}

TEST(CoreBinaryStream, OpenAndCreateFailures) {
  TempFolder t;
  // Open gives an empty result both for a missing path and for a folder.
  EXPECT_FALSE(BinaryStream::Open(FolderItem(t / "missing")));
  EXPECT_FALSE(BinaryStream::Open(FolderItem(t.path()))) << "a folder is not a stream";
  writeFile(t / "exists", "abc");
  // With false, Create refuses a file that exists and leaves its content untouched.
  EXPECT_FALSE(BinaryStream::Create(FolderItem(t / "exists"), false));
  EXPECT_EQ(readFile(t / "exists"), "abc");
  // Opened with true the stream also writes: "XY" at position 1 overwrites in place, so the length
  // stays 3.
  auto rw = BinaryStream::Open(FolderItem(t / "exists"), true);
  ASSERT_TRUE(rw);
  rw->SetPosition(1);
  EXPECT_TRUE(rw->Write("XY"));
  EXPECT_EQ(rw->Length(), 3);
  rw->SetPosition(0);
  EXPECT_EQ(rw->Read(3), "aXY");
  rw->Close();
  // After Close, reads give zero like reads past the end.
  EXPECT_EQ(rw->ReadUInt8(), 0) << "a closed stream reads nothing";
}

TEST(CoreTextStreams, AppendCreatesAndAppends) {
  TempFolder t;
  const FolderItem f(t / "log.txt");
  for (const char* line : {"first", "", "multi\nline"}) {
    auto out = TextOutputStream::Append(f);
    ASSERT_TRUE(out);
    // WriteLine adds one "\n" after the text, even an empty one or one holding its own line break.
    EXPECT_TRUE(out->WriteLine(line));
    EXPECT_TRUE(out->Close());
  }
  EXPECT_EQ(readFile(f.NativePath()), "first\n\nmulti\nline\n");
  {
    // Create empties the file; the stream is never closed here, yet "new" is in the file once it
    // goes out of scope.
    auto out = TextOutputStream::Create(f);
    ASSERT_TRUE(out);
    out->Write("new");
  }
  EXPECT_EQ(readFile(f.NativePath()), "new");
  // Append does not make missing folders.
  EXPECT_FALSE(TextOutputStream::Append(FolderItem(t / "no/such/folder.txt")));

  // "\r\n", a lone "\r" and "\n" each end one line; the last line needs no ending.
  writeFile(t / "in.txt", "a\r\nb\rc\nlast");
  auto in = TextInputStream::Open(FolderItem(t / "in.txt"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadLine(), "a");
  EXPECT_EQ(in->ReadLine(), "b");
  EXPECT_EQ(in->ReadLine(), "c");
  EXPECT_FALSE(in->EndOfFile());
  EXPECT_EQ(in->ReadLine(), "last");
  EXPECT_TRUE(in->EndOfFile());
  // Once at the end, ReadLine gives an empty string.
  EXPECT_EQ(in->ReadLine(), "");
  EXPECT_FALSE(TextInputStream::Open(FolderItem(t / "missing")));
}

TEST(CoreAtomicWrite, ReplacesWholeOrLeavesTheFormerFile) {
  TempFolder t;
  const FolderItem f(t / "Maravel.setting");
  ASSERT_TRUE(WriteFileAtomically(f, "a long first version of the file"));
  // A shorter second version leaves no tail of the first.
  ASSERT_TRUE(WriteFileAtomically(f, "short"));
  EXPECT_EQ(readFile(f.NativePath()), "short");
  // Only the target file is in the folder.
  EXPECT_EQ(FolderItem(t.path()).Count(), 1) << "no temporary file remains";

  // Each failure gives the system's error number, for the message to say why.
  int error = -1;
  EXPECT_FALSE(WriteFileAtomically(FolderItem(t / "missing/x"), "data", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(WriteFileAtomically(FolderItem(t.path()), "data", &error)) << "a folder is not replaced";
  EXPECT_EQ(error, EISDIR);
  // A FolderItem with no path reports ENOENT.
  EXPECT_FALSE(WriteFileAtomically(FolderItem(), "data", &error));
  EXPECT_EQ(error, ENOENT);
  // On success the error number is reset to 0.
  EXPECT_TRUE(WriteFileAtomically(f, "short", &error));
  EXPECT_EQ(error, 0);

  // A write that fails half-way (here: past the process's file size limit) leaves the former
  // content and no partial file.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, passing the limit makes the write fail with EFBIG instead of ending the
  // process.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // One megabyte is far past the 4096-byte limit.
  const bool written = WriteFileAtomically(f, std::string(1 << 20, 'x'));
  // Smaller than any write buffer: the failure comes only when the bytes reach the file.
  int smallError = 0;
  const bool writtenSmall = WriteFileAtomically(f, std::string(5000, 'y'), &smallError);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // Checked only after the limit and handler are restored, so a failing check runs under normal
  // settings.
  EXPECT_FALSE(written);
  EXPECT_FALSE(writtenSmall);
  EXPECT_EQ(smallError, EFBIG);
  // Both failed writes left the earlier "short" in place.
  EXPECT_EQ(readFile(f.NativePath()), "short");
  EXPECT_EQ(FolderItem(t.path()).Count(), 1) << "no partial file remains";
}

TEST(CoreAtomicWrite, AFileThatIsALinkIsWrittenWhereItLeadsAndStaysALink) {
  TempFolder t;
  const FolderItem real(t / "real.xml"), link(t / "Maravel.setting");
  writeFile(real.NativePath(), "old");
  ASSERT_EQ(::symlink(real.NativePath().c_str(), link.NativePath().c_str()), 0);
  // The write goes to the file the link leads to, and the link itself is kept.
  ASSERT_TRUE(WriteFileAtomically(link, "new"));
  EXPECT_TRUE(link.IsAlias());
  EXPECT_EQ(readFile(real.NativePath()), "new");
}

}  // namespace
