// The opening with the ffmpeg that is (or is not) installed, and what it leaves on a first run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/Tools.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using testmw::Ffmpeg;
using testmw::MainWindowTest;
using Rows = std::vector<std::string>;

TEST_F(MainWindowTest, CodecListFollowsTheEncodersFound) {
  struct Case {
    Ffmpeg ffmpeg;
    Rows rows;
    std::string shown;
    std::string extension;
  };
  const Rows all{"MPEG-1", "MPEG-2", "DVD",  "DV",     "Flash", "H.264",
                 "x264",   "XviD",   "DivX", "MPEG-4", "MJPEG", "Windows Media"};
  const Case cases[] = {
      {Ffmpeg::All, all, "H.264", "MOV"},
      // Fewer than six labels: row 5 does not exist, nothing is selected, the extension stays.
      {Ffmpeg::Some, {"MPEG-2", "DVD", "H.264"}, "", "AVI"},
      {Ffmpeg::None, {}, "", "AVI"},
      {Ffmpeg::Absent, {}, "", "AVI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ffmpeg));
    CloseWindow();
    Prepare(c.ffmpeg);
    EXPECT_EQ(RowsOf(Popup("Codec_video")), c.rows);
    EXPECT_EQ(Popup("Codec_video").Text(), c.shown);
    EXPECT_EQ(Popup("Extension").Text(), c.extension);
    // The rest of the opening ran all the same.
    EXPECT_EQ(Popup("PopupMenu4").ListCount(), 15);
    EXPECT_FALSE(Popup("Modele").Enabled());
    EXPECT_TRUE(Check("CheckBox8").Value());
  }
}

// An ffmpeg that never answers (it waits on something, or is not ffmpeg at all) is stopped after
// its time limit (here shortened to a second): the window opens with no codec, as without
// ffmpeg, and the log says why.
TEST_F(MainWindowTest, AnFfmpegThatNeverEndsDoesNotHoldUpTheOpening) {
  CloseWindow();
  Prepare(Ffmpeg::Absent);
  const int savedLimit = encode::ListingTimeLimitMs();
  encode::ListingTimeLimitMs() = 1000;
  const std::string stub = Root() + "/bin/ffmpeg";
  testmw::WriteFile(stub, "#!/bin/sh\nexec /bin/sleep 600\n");
  ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
  EXPECT_EQ(RowsOf(Popup("Codec_video")), Rows{});
  encode::ListingTimeLimitMs() = savedLimit;
  EXPECT_EQ(Popup("PopupMenu4").ListCount(), 15) << "the rest of the opening ran";
  const std::string log = testmw::ReadFile(Root() + "/config/Maraveldbg.txt");
  EXPECT_NE(log.find(stub + " -encoders : pas de réponse après 1 s, arrêté ; liste des encodeurs vide"),
            std::string::npos)
      << log;
}

TEST_F(MainWindowTest, InstalledFfmpegOffersTheTwelveCodecs) {
  CloseWindow();
  Prepare(Ffmpeg::Real);
  if (Module1::get_cmd_soft("ffmpeg").empty()) GTEST_SKIP() << "no ffmpeg installed";
  EXPECT_EQ(RowsOf(Popup("Codec_video")),
            (Rows{"MPEG-1", "MPEG-2", "DVD", "DV", "Flash", "H.264", "x264", "XviD", "DivX", "MPEG-4", "MJPEG",
                  "Windows Media"}));
  EXPECT_EQ(Popup("Codec_video").Text(), "H.264");
  EXPECT_EQ(Popup("Extension").Text(), "MOV");
}

TEST_F(MainWindowTest, FirstRunDefaults) {
  Window1& w = Window();
  EXPECT_EQ(Module1::photo_active, -1);
  EXPECT_EQ(Module1::Titrage, "^Arial^10^50^50^255^255^255^0^0^0^0");
  EXPECT_EQ(RowsOf(Popup("PopupMenu2")), (Rows{"Défaut", "Wipe", "Iris", "Radial", "Matrix", "Alea", "Sans"}));
  auto& sizes = Popup("PopupMenu4");
  EXPECT_EQ(sizes.ListCount(), 15);
  EXPECT_EQ(sizes.List(0), "libre");
  EXPECT_EQ(sizes.List(14), "HD1080 ou FULL HD");
  EXPECT_EQ(sizes.ListIndex(), 0);
  EXPECT_EQ(Field("video_width").Text(), "720");
  EXPECT_EQ(Field("video_height").Text(), "576");
  EXPECT_EQ(Popup("PopupMenu5").Text(), "H.264");
  EXPECT_EQ(Popup("Modele").ListCount(), 0);
  EXPECT_FALSE(Popup("Modele").Enabled());
  EXPECT_TRUE(Check("CheckBox8").Value());
  EXPECT_FALSE(Check("CheckBox9").Value());
  EXPECT_FALSE(Check("CheckBox10").Value());
  // Fields that follow an unticked box start hidden, with their texts.
  EXPECT_FALSE(Field("video_width1").Visible());
  EXPECT_FALSE(Field("video_height1").Visible());
  EXPECT_FALSE(C<fw::StaticText>("StaticText51").Visible());
  EXPECT_FALSE(Field("ISO_Name").Visible());
  EXPECT_EQ(Field("ISO_Name").Text(), "Maravel");
  EXPECT_TRUE(w.SettingsRestored());
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsFile) {
  Window();
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  CloseWindow();
  EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
