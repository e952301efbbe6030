// Encoding profiles and the output settings controls of the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "app/Module1.h"
#include "encode/OutputControls.h"
#include "encode/Profiles.h"
#include "framework/core/Shell.h"
#include "framework/core/Text.h"
#include "framework/ui/Application.h"
#include "mainwindow/MainWindowFixture.h"
#include "persist/Project.h"

namespace {

using testmw::MainWindowTest;

const char* kProfiles = R"(<?xml version="1.0"?>
<!-- a comment before the root -->
<profiles>
  <!-- indentation and comments between the fields are skipped -->
  <profile><type>pal</type><intitule>DVD PAL</intitule><options>-target pal-dvd</options>
    <extension>MPG</extension><width>720</width><height>576</height><standard>PAL</standard></profile>
  <profile><type>pal</type><intitule>dvd pal</intitule><options>second</options><extension>DV</extension></profile>
  <profile><type>IMOVIE</type><intitule>Cam</intitule><options/><extension>MOV</extension>
    <width>1280</width><height>720</height><standard>NTSC</standard><extra>x</extra></profile>
  <profile><type>pal</type><intitule>Other</intitule><options>-c:v mpeg4</options><extension>XYZ</extension></profile>
</profiles>
)";

class ProfileTest : public MainWindowTest {
 protected:
  void UseProfiles(const std::string& text) {
    testmw::WriteFile(Root() + "/profiles.xml", text);
    encode::SetProfileFileOverride(Root() + "/profiles.xml");
  }
};

TEST_F(ProfileTest, LookupByNameIgnoringCase) {
  UseProfiles(kProfiles);
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {
      {"dvd pal", "DVD PAL^-target pal-dvd^MPG^720^576^PAL"},  // the first of two names equal but for case
      {"DVD PAL", "DVD PAL^-target pal-dvd^MPG^720^576^PAL"},
      {"CAM", "Cam^^MOV^1280^720^NTSC^x"},                     // an empty field, an extra field
      {"missing", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Module1::find_profile(c.name), c.result) << c.name;

  UseProfiles("<profiles><profile><type>pal</type>");  // not well-formed: no profiles
  EXPECT_EQ(Module1::find_profile("DVD PAL"), "");
  EXPECT_FALSE(encode::ReadProfiles(Root() + "/profiles.xml").has_value());
  encode::SetProfileFileOverride(Root() + "/none.xml");
  EXPECT_EQ(Module1::find_profile("DVD PAL"), "");
}

TEST_F(ProfileTest, CategoriesFillTheModelList) {
  UseProfiles(kProfiles);
  struct Case {
    int row;
    std::vector<std::string> models;
    bool enabled;
    std::string extension;
  };
  const Case cases[] = {
      {2, {"DVD PAL", "dvd pal", "Other"}, true, "MPG"},
      {4, {"Cam"}, true, "MOV"},     // a type written in capitals
      {3, {}, true, "AVI"},          // no profile of that category
      {1, {}, true, "AVI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Popup("Extension").SetListIndex(6);
    Popup("Categorie").SetListIndex(c.row);
    EXPECT_EQ(RowsOf(Popup("Modele")), c.models);
    EXPECT_EQ(Popup("Modele").ListIndex(), c.models.empty() ? -1 : 0);
    EXPECT_EQ(Popup("Modele").Enabled(), c.enabled);
    EXPECT_EQ(Popup("Extension").Text(), c.extension);
  }
  // "Manuel" empties and disables the list and leaves the extension alone.
  Popup("Categorie").SetListIndex(2);
  Popup("Extension").SetListIndex(6);
  Popup("Categorie").SetListIndex(0);
  EXPECT_EQ(Popup("Modele").ListCount(), 0);
  EXPECT_FALSE(Popup("Modele").Enabled());
  EXPECT_EQ(Popup("Extension").Text(), "DV");
}

TEST_F(ProfileTest, LeavingAManualSettingReturnsToManual) {
  UseProfiles(kProfiles);
  struct Case {
    const char* popup;
    int row;
    bool backToManual;
  };
  const Case cases[] = {{"Bitrate_video", 10, true}, {"Bitrate_video", 0, false}, {"Codec_audio", 0, false},
                        {"Codec_audio", 4, true},    {"Aspect_ratio", 1, true},   {"Sample_rate", 0, false},
                        {"Bitrate_audio", 3, true},  {"Codec_video", 0, false},   {"Codec_video", 6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(c.row));
    Popup("Categorie").SetListIndex(2);
    Popup(c.popup).SetListIndex(c.row);
    auto& exit = Popup(c.popup).MouseExit;
    ASSERT_TRUE(static_cast<bool>(exit));
    exit();
    EXPECT_EQ(Popup("Categorie").ListIndex(), c.backToManual ? 0 : 2);
    EXPECT_EQ(Popup("Modele").ListCount(), c.backToManual ? 0 : 3);
  }
}

TEST_F(MainWindowTest, FrameSizePresets) {
  struct Case {
    const char* size;
    const char* width;
    const char* height;
    const char* expectedWidth;
    const char* expectedHeight;
  };
  const Case cases[] = {
      {"VGA", "", "", "640", "480"},
      {"HD1080 ou FULL HD", "1", "2", "1920", "1080"},
      {"libre", "800", "600", "800", "600"},
      {"libre", "", "600", "720", "576"},
      {"libre", "800", "", "720", "576"},
  };
  auto& sizes = Popup("PopupMenu4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    int row = -1;
    for (int i = 0; i < sizes.ListCount(); ++i)
      if (sizes.List(i) == c.size) row = i;
    ASSERT_GE(row, 0);
    sizes.SetListIndex(row == 1 ? 2 : 1);  // another row, so that choosing the case's row is a change
    Field("video_width").SetText(c.width);
    Field("video_height").SetText(c.height);
    sizes.SetListIndex(row);
    EXPECT_EQ(Field("video_width").Text(), c.expectedWidth);
    EXPECT_EQ(Field("video_height").Text(), c.expectedHeight);
  }
}

// A preset that gives a new frame gives the movie its shape: 16:9 for the wide frames, 4:3 for
// the others. The aspect the user chooses for the frame in place stays his.
TEST_F(MainWindowTest, APresetGivesItsFrameShapeToTheAspectRatio) {
  struct Case {
    const char* preset;
    const char* aspect;
  };
  const Case cases[] = {{"HD720 ou HD READY", "16:9"}, {"VGA", "4:3"},      {"HD1080 ou FULL HD", "16:9"},
                        {"DV/D1 PAL", "4:3"},          {"AVI 16/9", "16:9"}, {"HDV", "4:3"},
                        {"HD480", "16:9"},             {"DV/D1 NTSC", "4:3"}, {"WXGA", "16:9"}};
  auto& sizes = Popup("PopupMenu4");
  auto& aspect = Popup("Aspect_ratio");
  for (const Case& c : cases) {
    sizes.SetListIndex(Module1::get_index(sizes, c.preset));
    ASSERT_EQ(sizes.Text(), c.preset);
    EXPECT_EQ(aspect.Text(), c.aspect) << c.preset;
  }
  sizes.SetListIndex(Module1::get_index(sizes, "HD720 ou HD READY"));
  aspect.SetListIndex(Module1::get_index(aspect, "4:3"));  // the user's own choice
  sizes.SetListIndex(0);  // "libre" keeps the frame, and the aspect with it
  EXPECT_EQ(aspect.Text(), "4:3");
  // The preset of the frame in place (as a restored frame shows it) is no new frame either.
  sizes.SetListIndex(Module1::get_index(sizes, "HD720 ou HD READY"));
  EXPECT_EQ(aspect.Text(), "4:3");

  struct Shape {
    int width, height;
    const char* aspect;
  };
  const Shape shapes[] = {{1280, 720, "16:9"}, {852, 480, "16:9"}, {1366, 768, "16:9"}, {720, 404, "16:9"},
                          {1600, 1024, "16:9"},  // 25:16 is nearer 16:9 than 4:3
                          {640, 480, "4:3"},     {720, 576, "4:3"},  {720, 480, "4:3"},  {1440, 1080, "4:3"},
                          {176, 144, "4:3"},     {0, 720, "4:3"},    {1280, 0, "4:3"}};
  for (const Shape& c : shapes)
    EXPECT_EQ(encode::AspectOfFrame(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

// The aspect follows the frame's shape however the size is set (a preset, the two fields when
// they are left, a project opened); an aspect the user chooses stays until the shape changes.
TEST_F(MainWindowTest, TheAspectRatioFollowsTheFramesShapeHoweverItIsSet) {
  enum class Set { Preset, Typed, Project, Chosen };
  struct Step {
    Set how;
    const char* value;   // the preset's or the aspect's name; the width typed or opened
    const char* height;  // typed or opened; "" leaves the field as it is
    const char* aspect;  // the popup afterwards
  };
  const Step steps[] = {
      {Set::Preset, "HD720 ou HD READY", "", "16:9"},
      {Set::Project, "720", "576", "4:3"},  // was left at 16:9: a stretched movie
      {Set::Typed, "1280", "720", "16:9"},  // was left at 4:3: a squeezed one
      {Set::Chosen, "4:3", "", "4:3"},
      {Set::Preset, "HD1080 ou FULL HD", "", "4:3"},  // the same shape keeps the user's choice
      {Set::Project, "1280", "720", "4:3"},
      {Set::Typed, "1920", "1080", "16:9"},  // 1920 x 720 on the way is another shape
      {Set::Project, "720", "576", "4:3"},
      {Set::Chosen, "16:9", "", "16:9"},  // a wide movie on a 720 x 576 frame
      {Set::Project, "720", "576", "16:9"},
      {Set::Preset, "DV/D1 PAL", "", "16:9"},
      {Set::Typed, "0", "", "16:9"},  // no frame, no shape: nothing changes
      {Set::Typed, "720", "", "16:9"},
      {Set::Preset, "libre", "", "16:9"},
      {Set::Typed, "768", "576", "4:3"},
      {Set::Preset, "AVI 16/9", "", "16:9"},
      {Set::Project, "640", "480", "4:3"},
  };
  Window1& w = Window();
  auto& sizes = Popup("PopupMenu4");
  auto& aspect = Popup("Aspect_ratio");
  const std::string project = Root() + "/projet.xml";
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++n) + ": " + step.value + " " + step.height);
    switch (step.how) {
      case Set::Preset:
        sizes.SetListIndex(Module1::get_index(sizes, step.value));
        ASSERT_EQ(sizes.Text(), step.value);
        break;
      case Set::Chosen:
        aspect.SetListIndex(Module1::get_index(aspect, step.value));
        break;
      case Set::Typed:
        Field("video_width").SetText(step.value);
        w.video_width_LostFocus();
        if (*step.height) {
          Field("video_height").SetText(step.height);
          w.video_height_LostFocus();
        }
        break;
      case Set::Project:
        testmw::WriteFile(project, std::string("<root><general><width>") + step.value + "</width><height>" +
                                       step.height + "</height></general><musiques/><images/></root>");
        ASSERT_TRUE(persist::OpenProject(fw::FolderItem(project)));
        ASSERT_EQ(Field("video_width").Text(), step.value);
        ASSERT_EQ(Field("video_height").Text(), step.height);
        break;
    }
    EXPECT_EQ(aspect.Text(), step.aspect);
  }
}

TEST_F(MainWindowTest, TheCodecChoosesTheExtension) {
  struct Case {
    const char* codec;
    const char* extension;
  };
  const Case cases[] = {{"MPEG-1", "MPG"}, {"MPEG-2", "MPG"}, {"DVD", "MPG"},   {"DV", "DV"},
                        {"Flash", "FLV"},  {"H.264", "MOV"},  {"x264", "MP4"},  {"XviD", "AVI"},
                        {"DivX", "AVI"},   {"MPEG-4", "MOV"}, {"MJPEG", "AVI"}, {"Windows Media", "WMV"}};
  auto& codecs = Popup("Codec_video");
  for (const auto& c : cases) {
    int row = -1;
    for (int i = 0; i < codecs.ListCount(); ++i)
      if (codecs.List(i) == c.codec) row = i;
    ASSERT_GE(row, 0) << c.codec;
    Popup("Extension").SetListIndex(1);  // M2T, which no codec picks
    codecs.SetListIndex(row == 0 ? 1 : 0);
    codecs.SetListIndex(row);
    EXPECT_EQ(Popup("Extension").Text(), c.extension) << c.codec;
  }
  EXPECT_EQ(encode::ExtensionForCodecLabel("DNxHD"), "MOV");
  EXPECT_EQ(encode::ExtensionForCodecLabel("Autre"), "");
  // Choosing an extension by hand changes nothing else.
  codecs.SetListIndex(6);
  Popup("Extension").SetListIndex(0);
  EXPECT_EQ(codecs.Text(), "x264");
}

TEST_F(MainWindowTest, TheIsoNameFollowsItsBox) {
  Check("Make_ISO").SetValue(true);
  EXPECT_TRUE(Field("ISO_Name").Visible());
  Check("Make_ISO").SetValue(false);
  EXPECT_FALSE(Field("ISO_Name").Visible());
  EXPECT_EQ(Field("ISO_Name").Text(), "Maravel");
}

TEST_F(MainWindowTest, ToolsAreFoundBesideTheProgramThenOnThePath) {
  // Nothing beside the test program; the sandbox PATH has only the stub ffmpeg.
  EXPECT_EQ(Module1::get_cmd_soft("ffmpeg"), Root() + "/bin/ffmpeg");
  EXPECT_EQ(Module1::get_cmd_soft("dvdauthor"), "");
  // mkisofs falls back to genisoimage.
  testmw::WriteFile(Root() + "/bin/genisoimage", "#!/bin/sh\n");
  std::filesystem::permissions(Root() + "/bin/genisoimage", std::filesystem::perms::owner_all);
  EXPECT_EQ(Module1::get_cmd_soft("mkisofs"), Root() + "/bin/genisoimage");
  // A file that cannot be run does not count.
  testmw::WriteFile(Root() + "/bin/dvdauthor", "#!/bin/sh\n");
  EXPECT_EQ(Module1::get_cmd_soft("dvdauthor"), "");
  EXPECT_NE(encode::MissingToolMessage("dvdauthor").find("dvdauthor"), std::string::npos);
}

TEST_F(MainWindowTest, ShippedProfilesEncodeWithTheInstalledFfmpeg) {
  // The file beside the test program is the one the program ships.
  const std::string shipped = fw::Application::ExecutableFolder() + "/profile.xml";
  ASSERT_TRUE(std::filesystem::exists(shipped));
  EXPECT_EQ(encode::ProfileFilePath(), shipped);
  auto profiles = encode::ReadProfiles(shipped);
  ASSERT_TRUE(profiles.has_value());

  std::set<std::string> categories;
  for (const auto& fields : *profiles) {
    ASSERT_GE(fields.size(), 7u);
    EXPECT_EQ(fields[0].first, "type");
    EXPECT_EQ(fields[1].first, "intitule");
    categories.insert(fields[0].second);
    EXPECT_EQ(fw::InStr(fw::Join({fields[1].second, fields[2].second, fields[3].second}, ""), "^"), 0);
    EXPECT_EQ(Module1::find_profile(fw::Uppercase(fields[1].second)).substr(0, fields[1].second.size()),
              fields[1].second);
  }
  EXPECT_EQ(categories, (std::set<std::string>{"video", "pal", "ntsc", "iMovie", "Internet"}));

  const char* ffmpeg = "/usr/bin/ffmpeg";
  if (!std::filesystem::exists(ffmpeg)) GTEST_SKIP() << "no ffmpeg installed";
  int dvds = 0;
  for (const auto& fields : *profiles) {
    SCOPED_TRACE(fields[1].second);
    const int width = std::stoi(fields[4].second) > 0 ? std::stoi(fields[4].second) : 320;
    const int height = std::stoi(fields[5].second) > 0 ? std::stoi(fields[5].second) : 240;
    const std::string rate = fields[6].second == "NTSC" ? "30000/1001" : "25";
    const std::string out = Root() + "/clip." + fw::Lowercase(fields[3].second);
    std::vector<std::string> args = {"-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                         ":rate=" + rate + ":duration=1",
                                     "-f", "lavfi", "-i", "sine=duration=1"};
    for (const auto& option : fw::Split(fields[2].second, " "))
      if (!option.empty()) args.push_back(option);
    args.push_back(out);
    fw::Shell shell;
    ASSERT_TRUE(shell.Execute(ffmpeg, args));
    EXPECT_EQ(shell.ErrorCode(), 0) << shell.Result();
    EXPECT_GT(std::filesystem::exists(out) ? std::filesystem::file_size(out) : 0u, 0u);
    // A DVD's picture is 4:3 or 16:9, and its stream says which.
    if (fields[2].second.find("-dvd") != std::string::npos) {
      ++dvds;
      const std::string aspect = enctest::ProbeFile(out, "/usr/bin/ffprobe").displayAspect;
      EXPECT_TRUE(aspect == "4:3" || aspect == "16:9") << aspect;
    }
    std::filesystem::remove(out);
  }
  EXPECT_EQ(dvds, 2) << "DVD PAL and DVD NTSC";
}

}  // namespace
