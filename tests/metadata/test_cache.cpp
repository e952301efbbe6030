// The metadata cache: one read per file, a new read when the file changes, bounded.

#include <gtest/gtest.h>

#include <memory>

#include "metadata/ExifCache.h"
#include "metadata/TestSupport.h"

namespace {

using namespace fixtures;

Bytes PhotoMadeBy(const std::string& maker) {
  Tiff t(true);
  t.Add(t.e.Ascii(0x010F, maker)).Add(t.e.Short(0x0112, {6}));
  return Jpeg({App1Exif(t.Build())});
}

class ExifCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ExifCache::Clear(); }
  void TearDown() override { ExifCache::Clear(); }
};

TEST_F(ExifCacheTest, SameFileIsReadOnce) {
  TempFile file(PhotoMadeBy("Acme"));
  const auto first = ExifCache::Get(file.Path());
  const auto second = ExifCache::Get(file.Path());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->ExifDict.Value("Constructeur"), "Acme");
  EXPECT_EQ(first->ExifDict.Value("Orientation"), "90 deg CCW");
}

TEST_F(ExifCacheTest, ChangedFileIsReadAgain) {
  TempFile file(PhotoMadeBy("Acme"));
  const auto before = ExifCache::Get(file.Path());
  EXPECT_EQ(before->ExifDict.Value("Constructeur"), "Acme");

  // Another size.
  file.Write(PhotoMadeBy("Another maker"));
  const auto resized = ExifCache::Get(file.Path());
  EXPECT_EQ(resized->ExifDict.Value("Constructeur"), "Another maker");
  // What a caller already holds stays as it was.
  EXPECT_EQ(before->ExifDict.Value("Constructeur"), "Acme");

  // Same size, another modification time.
  file.Write(PhotoMadeBy("Other maker 2"));
  std::filesystem::last_write_time(
      file.Path(), std::filesystem::last_write_time(file.Path()) + std::chrono::seconds(5));
  const auto touched = ExifCache::Get(file.Path());
  EXPECT_EQ(touched->ExifDict.Value("Constructeur"), "Other maker 2");
}

TEST_F(ExifCacheTest, KeepsTheFilesUsedLast) {
  std::vector<std::unique_ptr<TempFile>> files;
  std::vector<std::shared_ptr<const ExifInfo>> first;
  for (std::size_t i = 0; i <= ExifCache::kCapacity; ++i) {
    files.push_back(std::make_unique<TempFile>(PhotoMadeBy("M" + std::to_string(i))));
    first.push_back(ExifCache::Get(files.back()->Path()));
  }
  // Kept: the newest file, read again, is the same object.
  const auto newest = ExifCache::Get(files.back()->Path());
  EXPECT_EQ(newest.get(), first.back().get());
  // The oldest one fell out and is read afresh, with the same result.
  const auto oldest = ExifCache::Get(files.front()->Path());
  EXPECT_NE(oldest.get(), first.front().get());
  EXPECT_EQ(oldest->ExifDict.Value("Constructeur"), "M0");
  const auto again = ExifCache::Get(files.front()->Path());
  EXPECT_EQ(oldest.get(), again.get());
}

TEST_F(ExifCacheTest, MissingFilesGiveTheReaderStatus) {
  EXPECT_EQ(ExifCache::Get("")->ExifError, "No File Supplied");
  EXPECT_EQ(ExifCache::Get("/nonexistent/maravel.jpg")->ExifError, "Problem Opening File");
}

}  // namespace
