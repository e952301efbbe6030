// The encode with every profile, on a small profile file, with the real ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "encode/AllProfiles.h"
#include "encode/Profiles.h"

namespace {

using enctest::ProbeFile;
using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;

TEST(ProfileFiles, NamesFromTheProfileNames) {
  std::set<std::string> taken;
  EXPECT_EQ(encode::ProfileFileName("a/b", "mp4", taken), "a_b.mp4");
  EXPECT_EQ(encode::ProfileFileName("DVD: PAL", "MPG", taken), "DVD_ PAL.MPG");
  EXPECT_EQ(encode::ProfileFileName("A/B", "MP4", taken), "A_B (2).MP4") << "two profiles, two files";
  EXPECT_EQ(encode::ProfileFileName("a:b", "mp4", taken), "a_b (3).mp4");
  EXPECT_EQ(encode::ProfileFileName("a/b", "avi", taken), "a_b.avi");
}

std::string Profile(const std::string& name, const std::string& options, const std::string& extension, int w, int h,
                    const std::string& standard) {
  return "<profile><type>video</type><intitule>" + name + "</intitule><options>" + options + "</options><extension>" +
         extension + "</extension><width>" + std::to_string(w) + "</width><height>" + std::to_string(h) +
         "</height><standard>" + standard + "</standard></profile>\n";
}

class AllProfilesTest : public enctest::EncodeTest {
 protected:
  void SetUp() override {
    EncodeTest::SetUp();
    home_ = Root() + "/home";
    std::filesystem::create_directories(home_ + "/Videos");
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    encode::SetProfileFileOverride("");
    EncodeTest::TearDown();
  }
  void UseProfiles(const std::string& profiles) {
    const std::string file = Root() + "/profils.xml";
    testmw::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles>\n" + profiles + "</profiles>\n");
    encode::SetProfileFileOverride(file);
  }
  std::string Out() const { return home_ + "/Videos/Maravel profils"; }

 private:
  std::string home_, oldHome_;
};

TEST_F(AllProfilesTest, OneFilePerProfileAtItsSizeAndStandard) {
  Slideshow();
  UseProfiles(Profile("a/b", "-c:v mpeg4 -q:v 5", "avi", 0, 0, "PAL") +
              Profile("NTSC petit", "-c:v mpeg2video", "MPG", 96, 64, "NTSC") +
              Profile("Autre", "-c:v libx264 -pix_fmt yuv420p", "MP4", 80, 60, "SECAM") +
              Profile("A/B", "-c:v mjpeg", "avi", 0, 0, "PAL"));
  for (int i = 0; i < 4; ++i) DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton18_Action();

  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  EXPECT_EQ(Shown("window"), (std::vector<std::string>{"a_b.avi", "NTSC petit.MPG", "Autre.MP4", "A_B (2).avi"}));
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"A_B (2).avi", "Autre.MP4", "NTSC petit.MPG", "a_b.avi"}));
  struct Expect {
    const char* file;
    const char* codec;
    int w, h;
    const char* rate;
  };
  // The second "a/b" takes the fields of the first, as its lookup finds the first.
  for (const Expect& e : {Expect{"a_b.avi", "mpeg4", mvt::kW, mvt::kH, "25/1"},
                          Expect{"NTSC petit.MPG", "mpeg2video", 96, 64, "30000/1001"},
                          Expect{"Autre.MP4", "h264", 80, 60, "25/1"},
                          Expect{"A_B (2).avi", "mpeg4", mvt::kW, mvt::kH, "25/1"}}) {
    const enctest::Probe p = ProbeFile(Out() + "/" + e.file);
    ASSERT_TRUE(p.ok) << e.file;
    EXPECT_EQ(p.codec, e.codec) << e.file;
    EXPECT_EQ(p.width, e.w) << e.file;
    EXPECT_EQ(p.height, e.h) << e.file;
    EXPECT_EQ(p.rate, e.rate) << e.file;
  }
  EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0) << "the standard popup is not changed";
  EXPECT_NE(Log().find("Create_FFMPEG()=\"/usr/bin/ffmpeg\" -y -i \""), std::string::npos);
  EXPECT_TRUE(TemporaryMoviesGone());
  ExpectWindowRestored();
}

TEST_F(AllProfilesTest, TwoPassesKeepTheProfilesOptions) {
  Slideshow();
  Check("mode2pass").SetValue(true);
  UseProfiles(Profile("Deux passes", "-c:v mpeg4 -b:v 300k", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(WatchToTheEnd());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("window"), (std::vector<std::string>{"Deux passes.AVI (pass 1)", "Deux passes.AVI (pass 2)"}));
  EXPECT_EQ(ProbeFile(Out() + "/Deux passes.AVI").codec, "mpeg4") << "not the manual settings' H.264";
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Deux passes.AVI"}) << "no pass logs left";
  EXPECT_NE(Log().find(" -pass 2 -passlogfile " + Out() + "/Deux passes.AVI.log -y -i "), std::string::npos);
}

TEST_F(AllProfilesTest, AFailingProfileIsReportedAndTheOthersRunEscapeEndsTheRun) {
  Slideshow(100);
  UseProfiles(Profile("Mauvais", "-c:v encodeur-inconnu", "AVI", 0, 0, "PAL") +
              Profile("Bon", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(WatchToTheEnd());
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  ASSERT_EQ(Shown("message").size(), 1u);
  EXPECT_EQ(Shown("message")[0].rfind("Ces modèles n'ont pas pu être encodés :\n\n« Mauvais » : L'encodage a échoué : ffmpeg", 0), 0u)
      << Shown("message")[0];
  EXPECT_NE(Shown("message")[0].find("encodeur-inconnu"), std::string::npos);
  EXPECT_EQ(Entries(Out()), std::vector<std::string>{"Bon.AVI"});

  // Escape in the first profile: the run ends there.
  DialogScript::Reset();
  std::filesystem::remove_all(Out());
  UseProfiles(Profile("Lent", "-c:v mpeg4 -vf realtime", "AVI", 0, 0, "PAL") + Profile("Suivant", "-c:v mpeg4", "AVI", 0, 0, "PAL"));
  DialogScript::Queue(enctest::EscapeAfter(400));
  DialogScript::Queue(DialogAnswer::Ok());
  Window().BevelButton18_Action();
  EXPECT_EQ(Shown("window"), std::vector<std::string>{"Lent.AVI"});
  EXPECT_EQ(Shown("message"), std::vector<std::string>{"L'encodage avec tous les modèles a été interrompu."});
  EXPECT_TRUE(Entries(Out()).empty());
  EXPECT_TRUE(TemporaryMoviesGone());
}

}  // namespace
