// Abandoning a movie half-way: no movie file, no side file, nothing more appended.
#include <gtest/gtest.h>

#include "framework/movie/Movie.h"
#include "movie_testing.h"

namespace {

using movietest::ScratchDir;
using movietest::Solid;

TEST(MovieDiscard, LeavesNoFileAndEndsTheBuild) {
  ScratchDir dir;
  const std::string path = dir / "Movietemp";
  fw::EditableMovie m = fw::CreateMovie(path, dir.path());
  ASSERT_TRUE(m);
  fw::QTVideoTrack v = m.NewVideoTrack(16, 16, 25.0);
  ASSERT_TRUE(v);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(v.AppendPicture(Solid(16, 16, fw::RGB(200, 0, 0))));
  ASSERT_FALSE(dir.Entries().empty());  // side files while building

  EXPECT_TRUE(m.Discard());
  EXPECT_TRUE(dir.Entries().empty());
  // After a successful Discard the handle is finished: appends, a second Discard and Close all
  // return false.
  EXPECT_FALSE(v.AppendPicture(Solid(16, 16, 0)));
  EXPECT_FALSE(m.Discard());
  EXPECT_FALSE(m.Close());
  m = fw::EditableMovie();  // dropping the handle writes nothing either
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(MovieDiscard, NothingForClosedOrOpenedMovies) {
  ScratchDir dir;
  const std::string path = dir / "m.mov";
  {
    fw::EditableMovie m = fw::CreateMovie(path, dir.path());
    ASSERT_TRUE(m);
    fw::QTVideoTrack v = m.NewVideoTrack(16, 16, 25.0);
    ASSERT_TRUE(v.AppendPicture(Solid(16, 16, 0)));
    ASSERT_TRUE(m.Close());
    // Discard only applies to a movie still being built; once Close succeeds, it returns false and
    // the file stays.
    EXPECT_FALSE(m.Discard());
  }
  ASSERT_TRUE(movietest::Exists(path));
  fw::EditableMovie opened = fw::OpenEditableMovie(path);
  ASSERT_TRUE(opened);
  // A movie opened from disk cannot be discarded either, and its file survives.
  EXPECT_FALSE(opened.Discard());
  EXPECT_TRUE(movietest::Exists(path));
  EXPECT_FALSE(fw::EditableMovie().Discard());
}

}  // namespace
