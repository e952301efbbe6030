// What the system says went wrong: memory that ran short, an error named in a program's words,
// a disk with no room left.
#include "framework/core/SystemErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "framework/CoreTestUtil.h"
#include "framework/core/Picture.h"
#include "support/UserDisks.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SystemErrors, MemoryFailuresAreToldFromOtherErrors) {
  const struct {
    const char* name;
    std::exception_ptr error;
    bool memory;
  } cases[] = {
      {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), true},
      {"no thread", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))), true},
      {"ENOMEM", std::make_exception_ptr(std::system_error(ENOMEM, std::generic_category())), true},
      {"other system error", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied))), false},
      {"runtime_error", std::make_exception_ptr(std::runtime_error("Cannot allocate memory")), false},
      {"none", std::exception_ptr(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::IsMemoryFailure(c.error), c.memory) << c.name;
}

// A program's words name the system's error in English (the C locale) or in the user's
// language; the first of the codes asked for, in their order, is taken.
TEST(SystemErrors, AnErrorIsFoundByItsMessageInAProgramsWords) {
  const std::vector<int> codes = {ENOSPC, EFBIG, ENOMEM};
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"av_interleaved_write_frame(): No space left on device\nConversion failed!", ENOSPC},
      {"Error writing trailer of film.mp4: File too large", EFBIG},
      {"Failed to inject frame into filter network: Cannot allocate memory", ENOMEM},
      {"Error closing file: File too large\n...: No space left on device", ENOSPC},
      {std::string("x: ") + std::strerror(EFBIG), EFBIG},
      {"Unrecognized option 'option-inconnue'.", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::ErrorNamedIn(c.text, codes), c.code) << c.text;
}

// The cause of a failure from words: a disk's cause first, memory (in the system's words or a
// library's own) last.
TEST(SystemErrors, AFailuresCauseIsReadFromItsWords) {
  const struct {
    std::string text;
    int code;
    bool memory;
  } cases[] = {
      {"cannot write the movie's frames: No space left on device", ENOSPC, false},
      {"Error writing trailer: File too large", EFBIG, false},
      {"x264 [error]: malloc of size 13764736 failed\nError: Cannot allocate memory ... Disk quota exceeded", EDQUOT, true},
      {"x264 [error]: malloc of size 13764736 failed", ENOMEM, true},
      {"ffmpeg: error while loading shared libraries: libx264.so: failed to map segment from shared object", ENOMEM, true},
      {"Failed to inject frame into filter network: Cannot allocate memory", ENOMEM, true},
      {"Unrecognized option 'option-inconnue'.", 0, false},
      // A disk that went away, in the words of the tools that wrote on it.
      {"av_interleaved_write_frame(): Transport endpoint is not connected", ENOTCONN, false},
      {"ERR:  Cannot open /media/cle/dvd_video/VIDEO_TS/VTS_01_1.VOB: No such device", ENODEV, false},
      {"Error writing trailer: No such device or address", ENXIO, false},
      {"genisoimage: Stale file handle. cannot fwrite 32768*1", ESTALE, false},
      {"Error closing file: Input/output error", EIO, false},
      // ffmpeg on a disk that takes a file only in order (rclone without its cache) ends with 0.
      {"Error writing trailer of /media/nuage/film.mp4: Illegal seek\nError closing file /media/nuage/film.mp4: Illegal seek",
       ESPIPE, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::FailureCauseNamedIn(c.text), c.code) << c.text;
    EXPECT_EQ(fw::SaysMemoryRanShort(c.text), c.memory) << c.text;
  }
}

// A disk is unreachable when asking for a path on it fails with an error of a disk gone; a path
// merely absent, or one that is there, tells nothing.
TEST(SystemErrors, ADiskGoneIsToldFromAnAbsentPath) {
  for (const int code : {ENOTCONN, ENODEV, ENXIO, ESTALE, ESHUTDOWN, EHOSTDOWN}) EXPECT_TRUE(fw::IsDiskGone(code)) << code;
  for (const int code : {0, EIO, ENOENT, EROFS, ENOSPC, EACCES}) EXPECT_FALSE(fw::IsDiskGone(code)) << code;
  coretest::TempFolder t;
  EXPECT_EQ(fw::DiskUnreachable(t.path()), 0);
  EXPECT_EQ(fw::DiskUnreachable(t / "absent"), 0);
  EXPECT_EQ(fw::DiskUnreachable(t / "absent/below"), 0);
  EXPECT_EQ(fw::DiskUnreachable(""), 0);
}

// A key pulled out: its FUSE program ended, the disk still mounted.
TEST(SystemErrors, AKeyPulledOutIsUnreachable) {
  coretest::TempFolder t;
  testdisk::NtfsKey key(t / "cle");
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  coretest::writeFile(t / "cle/photo.jpg", "x");
  EXPECT_EQ(fw::DiskUnreachable(t / "cle"), 0);
  key.Pull();
  EXPECT_EQ(fw::DiskUnreachable(t / "cle"), ENOTCONN);
  EXPECT_EQ(fw::DiskUnreachable(t / "cle/photo.jpg"), ENOTCONN);
  EXPECT_EQ(fw::DiskUnreachable(t.path()), 0) << "the folder that holds the key is still there";
}

// A disk is asked whether it takes a name; the try leaves nothing behind.
TEST(SystemErrors, ADiskIsAskedWhichNamesItRefuses) {
  coretest::TempFolder t;
  EXPECT_EQ(fw::NameRefusedIn(t.path(), "soirée 21h30?.jpg"), 0);
  EXPECT_EQ(fw::NameRefusedIn(t.path(), "a/b"), EINVAL);
  EXPECT_TRUE(std::filesystem::is_empty(t.path()));
  testdisk::NtfsKey key(t / "cle");
  if (!key.Mounted()) GTEST_SKIP() << "no NTFS key without ntfs-3g and the administrator's rights";
  const std::vector<std::string> before = Entries(t / "cle");
  EXPECT_EQ(fw::NameRefusedIn(t / "cle", "soirée 21h30?.jpg"), EINVAL);
  EXPECT_EQ(fw::NameRefusedIn(t / "cle", "fin."), EINVAL);
  EXPECT_EQ(fw::NameRefusedIn(t / "cle", "soirée 21h30.jpg"), 0);
  EXPECT_EQ(Entries(t / "cle"), before);
}

TEST(SystemErrors, APictureThatCannotHaveItsMemoryIsCounted) {
  const std::uint64_t before = fw::MemoryShortages();
  // Too large a size is no shortage: it is refused before any memory is asked for.
  EXPECT_TRUE(fw::Picture(1 << 20, 1 << 20).IsNull());
  EXPECT_EQ(fw::MemoryShortages(), before);
  fw::NoteMemoryShortage();
  EXPECT_EQ(fw::MemoryShortages(), before + 1);
}

TEST(SystemErrors, AFolderWithRoomIsNotFull) {
  coretest::TempFolder t;
  EXPECT_FALSE(fw::DiskFull(t.path()));
  EXPECT_FALSE(fw::DiskFull(t / "absent"));
}

}  // namespace
