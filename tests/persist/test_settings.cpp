// The settings file: what closing writes, what opening restores, in which order, and what a
// damaged file still gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/XmlDocument.h"
#include "mainwindow/MainWindowFixture.h"
#include "persist/Settings.h"

namespace {

using testmw::Ffmpeg;
using testmw::MainWindowTest;
using KeyValues = std::vector<std::pair<std::string, std::string>>;

// The keys of a settings file as they stand, in order (root's element children).
KeyValues ReadKeys(const std::string& path) {
  fw::XmlDocument doc;
  EXPECT_TRUE(doc.LoadXml(fw::FolderItem(path))) << doc.ErrorMessage();
  KeyValues out;
  fw::XmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.Name(), "root");
  for (fw::XmlNode n = root.FirstChild(); n; n = n.NextSibling()) {
    if (!n.IsElement()) continue;
    fw::XmlNode child = n.FirstChild();
    out.emplace_back(n.Name(), child ? child.Value() : "");
  }
  return out;
}

std::string SettingsFile(const KeyValues& keys) {
  std::string text = "<root>";
  for (const auto& [k, v] : keys) text += "<" + k + ">" + v + "</" + k + ">";
  return text + "</root>";
}

const KeyValues kFirstClose = {
    {"nbrthread", "2"},           {"width", "720"},
    {"height", "576"},            {"framerate", "0"},
    {"titrage", "^Arial^10^50^50^255^255^255^0^0^0^0"},
    {"default_ext", "0"},         {"change_name", "%S"},
    {"format_image", "0"},        {"migratedate_copy", "True"},
    {"usereg_copy", "False"},     {"resize_copy", "False"},
    {"width_copy", "1280"},       {"height_copy", "720"},
    {"setting_quicktime", "False"}, {"preview_quicktime", "False"},
    {"codec_quicktime", "0"},     {"quality_quicktime", "100"},
    {"codec_video_ffmpeg", "5"},  {"bitrate_video_ffmpeg", "10"},
    {"aspect_ratio_ffmpeg", "0"}, {"codec_audio_ffmpeg", "1"},
    {"sample_rate_ffmpeg", "6"},  {"bitrate_audio_ffmpeg", "7"},
    {"categorie_ffmpeg", "0"},    {"modele_ffmpeg", "-1"},
    {"extension_ffmpeg", "4"},    {"resizemethod_ffmpeg", "0"},
    {"mode2pass_ffmpeg", "False"}, {"deinterlace_ffmpeg", "False"},
    {"otherparam_ffmpeg", ""},    {"ardvd_DVD", "1"},
    {"bitratvideo_DVD", "0"},     {"codecaudio_DVD", "0"},
    {"bitrateaudio_DVD", "0"},    {"make_ISO_DVD", "False"},
    {"iso_name_DVD", "Maravel"},
};

TEST_F(MainWindowTest, FirstCloseWritesThe36KeysInOrder) {
  Window();
  CloseWindow();
  EXPECT_EQ(ReadKeys(SettingsPath()), kFirstClose);
  // The key list the program uses is the same, in the same order.
  const auto& keys = persist::SettingKeys();
  ASSERT_EQ(keys.size(), 36u);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].element, kFirstClose[i].first);
}

TEST_F(MainWindowTest, AnOlderFileIsReplacedWhole) {
  testmw::WriteFile(SettingsPath(), "<root><obsolete>1</obsolete><iso_name_DVD>Vieux</iso_name_DVD></root>");
  Window();
  EXPECT_EQ(Field("ISO_Name").Text(), "Vieux");
  Field("ISO_Name").SetText("Maravel");
  CloseWindow();
  EXPECT_EQ(ReadKeys(SettingsPath()), kFirstClose);
}

TEST_F(MainWindowTest, EverySettingComesBack) {
  encode::SetProfileFileOverride(Root() + "/profiles.xml");
  testmw::WriteFile(Root() + "/profiles.xml",
                    "<p><x><type>pal</type><intitule>A</intitule><o>-target pal-dvd</o><e>MPG</e></x>"
                    "<x><type>pal</type><intitule>B</intitule><o>-target pal-dv</o><e>DV</e></x></p>");
  Window();
  Module1::nbrthread = 3;
  Field("video_width").SetText("1024");
  Field("video_height").SetText("768");
  Popup("PopupMenu6").SetListIndex(1);
  Module1::Titrage = "Mon titre & <co>^Arial^12^50^80^255^255^0^0^0^0^2";
  Popup("PopupMenu1").SetListIndex(2);
  Field("Change_name").SetText("%A-%M-%S");
  Check("CheckBox9").SetValue(true);
  Popup("PopupMenu7").SetListIndex(4);
  Check("CheckBox8").SetValue(false);
  Check("CheckBox10").SetValue(true);
  Field("video_width1").SetText("800");
  Field("video_height1").SetText("600");
  Check("CheckBox7").SetValue(true);
  Check("CheckBox6").SetValue(true);
  Popup("PopupMenu5").SetListIndex(3);
  C<fw::Slider>("Slider1").SetValue(42);
  Popup("Codec_video").SetListIndex(6);
  Popup("Bitrate_video").SetListIndex(13);
  Popup("Aspect_ratio").SetListIndex(1);
  Popup("Codec_audio").SetListIndex(4);
  Popup("Sample_rate").SetListIndex(7);
  Popup("Bitrate_audio").SetListIndex(10);
  Popup("Categorie").SetListIndex(2);
  Popup("Modele").SetListIndex(1);
  Popup("Extension").SetListIndex(7);
  Popup("ResizeMethod").SetListIndex(9);
  Check("mode2pass").SetValue(true);
  Check("Deinterlace").SetValue(true);
  Field("otherparam").SetText("-vf \"hflip\" -metadata title=<a&b>");
  Popup("ARDVD").SetListIndex(0);
  Popup("BitrateVideoDVD").SetListIndex(2);
  Popup("CodecaudioDVD").SetListIndex(1);
  Popup("BitrateaudioDVD").SetListIndex(3);
  Check("Make_ISO").SetValue(true);
  Field("ISO_Name").SetText("VACANCES");
  CloseWindow();
  const KeyValues saved = ReadKeys(SettingsPath());
  EXPECT_EQ(saved[4].second, "Mon titre & <co>^Arial^12^50^80^255^255^0^0^0^0^2");

  Module1::nbrthread = 2;
  Module1::Titrage.clear();
  Window();
  // Each control shows its stored value; the chain effects left the stored rows standing.
  EXPECT_EQ(Module1::nbrthread, 3);
  EXPECT_EQ(Popup("PopupMenu7").Text(), "PNG");
  EXPECT_EQ(Popup("Codec_video").Text(), "x264");
  EXPECT_EQ(RowsOf(Popup("Modele")), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Popup("Modele").Text(), "B");
  EXPECT_TRUE(Popup("Modele").Enabled());
  EXPECT_EQ(Popup("Extension").Text(), "WMV");
  EXPECT_EQ(Field("EditField8").Text(), "Mon titre & <co>");
  EXPECT_TRUE(Field("video_width1").Visible());
  EXPECT_TRUE(Field("ISO_Name").Visible());
  CloseWindow();
  EXPECT_EQ(ReadKeys(SettingsPath()), saved);
}

TEST_F(MainWindowTest, RestoreOrderDrivesTheChainEffects) {
  struct Case {
    const char* what;
    KeyValues file;
    std::string codec, extension, format;
    bool sizesShown;
  };
  const Case cases[] = {
      // The codec's handler picks MP4, the stored extension (DV) comes after it and stays.
      {"codec then extension", {{"codec_video_ffmpeg", "6"}, {"extension_ffmpeg", "6"}}, "x264", "DV", "Source", false},
      // Written the other way round, the codec's handler has the last word.
      {"extension then codec", {{"extension_ffmpeg", "6"}, {"codec_video_ffmpeg", "6"}}, "x264", "MP4", "Source", false},
      // A stored format is kept when its box is ticked after it.
      {"format then box", {{"format_image", "4"}, {"usereg_copy", "True"}, {"resize_copy", "False"}}, "H.264",
       "MOV", "PNG", false},
      // Resizing with "Source" stored: the box moves the format to JPEG and shows the sizes.
      {"resize on source", {{"format_image", "0"}, {"resize_copy", "True"}}, "H.264", "MOV", "JPEG", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWindow();
    Prepare(Ffmpeg::All);
    testmw::WriteFile(SettingsPath(), SettingsFile(c.file));
    EXPECT_EQ(Popup("Codec_video").Text(), c.codec);
    EXPECT_EQ(Popup("Extension").Text(), c.extension);
    EXPECT_EQ(Popup("PopupMenu7").Text(), c.format);
    EXPECT_EQ(Field("video_width1").Visible(), c.sizesShown);
    EXPECT_EQ(C<fw::StaticText>("StaticText51").Visible(), c.sizesShown);
  }
}

TEST_F(MainWindowTest, CategoryBeforeModelAndManualEmptiesIt) {
  encode::SetProfileFileOverride(Root() + "/profiles.xml");
  testmw::WriteFile(Root() + "/profiles.xml",
                    "<p><x><type>ntsc</type><intitule>N1</intitule><o>-target ntsc-dvd</o><e>MPG</e></x>"
                    "<x><type>NTSC</type><intitule>N2</intitule><o>-target ntsc-dv</o><e>DV</e></x></p>");
  testmw::WriteFile(SettingsPath(), SettingsFile({{"categorie_ffmpeg", "3"}, {"modele_ffmpeg", "1"}}));
  EXPECT_EQ(Popup("Categorie").Text(), "Video NTSC");
  EXPECT_EQ(Popup("Modele").Text(), "N2");
  // The category's handler set the extension of the first profile; no stored extension followed.
  EXPECT_EQ(Popup("Extension").Text(), "MPG");

  CloseWindow();
  Prepare(Ffmpeg::All);
  encode::SetProfileFileOverride(Root() + "/profiles.xml");
  testmw::WriteFile(Root() + "/profiles.xml", "<p/>");
  testmw::WriteFile(SettingsPath(), SettingsFile({{"categorie_ffmpeg", "0"}, {"modele_ffmpeg", "1"}}));
  EXPECT_EQ(Popup("Modele").ListCount(), 0);
  EXPECT_FALSE(Popup("Modele").Enabled());
}

TEST_F(MainWindowTest, DamagedValuesAreSkippedAndTheRestIsRestored) {
  struct Case {
    const char* what;
    std::string file;
  };
  // Each file spoils one key before others; the keys after it must still come back.
  const Case cases[] = {
      {"empty width", "<root><nbrthread>3</nbrthread><width></width><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"empty self-closed width", "<root><nbrthread>3</nbrthread><width/><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"not a number", "<root><nbrthread>3</nbrthread><framerate>abc</framerate><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"row out of range", "<root><nbrthread>3</nbrthread><codec_video_ffmpeg>40</codec_video_ffmpeg><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"bad flag", "<root><nbrthread>3</nbrthread><make_ISO_DVD>oui</make_ISO_DVD><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"slider out of range", "<root><nbrthread>3</nbrthread><quality_quicktime>500</quality_quicktime><height>500</height><iso_name_DVD>X</iso_name_DVD></root>"},
      {"unknown keys, comments, another root name", "<settings><!-- c --><other>1</other><nbrthread>3</nbrthread><height>500</height><iso_name_DVD>X</iso_name_DVD></settings>"},
      // Cut short by a crash: the complete keys before the cut come back.
      {"truncated", "<root><nbrthread>3</nbrthread><height>500</height><iso_name_DVD>X</iso_name_DVD><make_ISO_DV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWindow();
    Prepare(Ffmpeg::All);
    Module1::nbrthread = 2;
    testmw::WriteFile(SettingsPath(), c.file);
    Window1& w = Window();
    EXPECT_EQ(Module1::nbrthread, 3);
    EXPECT_EQ(Field("video_width").Text(), "720");
    EXPECT_EQ(Field("video_height").Text(), "500");
    EXPECT_EQ(Field("ISO_Name").Text(), "X");
    EXPECT_EQ(Popup("PopupMenu6").ListIndex(), 0);
    EXPECT_EQ(Popup("Codec_video").Text(), "H.264");
    EXPECT_FALSE(Check("Make_ISO").Value());
    EXPECT_EQ(C<fw::Slider>("Slider1").Value(), 100);
    EXPECT_TRUE(w.SettingsRestored());
  }
}

TEST_F(MainWindowTest, ThreadCountAndTitleRules) {
  struct Case {
    std::string file;
    int threads;
    std::string titrage, editField8;
  };
  const std::string standard = "^Arial^10^50^50^255^255^255^0^0^0^0";
  const Case cases[] = {
      {"<root><nbrthread>0</nbrthread></root>", 2, standard, ""},
      // Held to what the preferences dialog stores (0 to 64), and 0 comes back as 2.
      {"<root><nbrthread>-1</nbrthread></root>", 2, standard, ""},
      {"<root><nbrthread>1000000</nbrthread></root>", 64, standard, ""},
      {"<root><nbrthread>4.7</nbrthread><titrage></titrage></root>", 4, standard, ""},
      {"<root><titrage>Noël^Arial^10^50^50^255^255^255^0^0^0^0</titrage></root>", 2,
       "Noël^Arial^10^50^50^255^255^255^0^0^0^0", "Noël"},
      // Unreadable as XML and nothing complete in it: the defaults stand.
      {"<root><nbrthread>5", 2, standard, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CloseWindow();
    Prepare(Ffmpeg::All);
    Module1::nbrthread = 2;
    testmw::WriteFile(SettingsPath(), c.file);
    Window();
    EXPECT_EQ(Module1::nbrthread, c.threads);
    EXPECT_EQ(Module1::Titrage, c.titrage);
    EXPECT_EQ(Field("EditField8").Text(), c.editField8);
  }
}

TEST_F(MainWindowTest, StoredRowsAreIndexesIntoThisRunsLists) {
  // Saved with every encoder, reopened with three: row 6 does not exist any more.
  testmw::WriteFile(SettingsPath(), SettingsFile({{"codec_video_ffmpeg", "6"}, {"extension_ffmpeg", "3"}}));
  CloseWindow();
  Prepare(Ffmpeg::Some);
  testmw::WriteFile(SettingsPath(), SettingsFile({{"codec_video_ffmpeg", "6"}, {"extension_ffmpeg", "3"}}));
  EXPECT_EQ(Popup("Codec_video").ListIndex(), -1);
  EXPECT_EQ(Popup("Extension").Text(), "MP4");
}

}  // namespace

namespace {

std::vector<std::string> LogLines(const std::string& root) {
  std::vector<std::string> lines;
  std::istringstream in(testmw::ReadFile(root + "/config/Maraveldbg.txt"));
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" :: ");
    lines.push_back(at == std::string::npos ? line : line.substr(at + 4));
  }
  return lines;
}

}  // namespace

// What stands in the settings file's place never holds start-up up: a pipe would make a read
// wait for a writer, /dev/zero never ends, and a deep file took minutes to parse.
TEST_F(MainWindowTest, AHostileSettingsFileNeverHoldsUpStartUp) {
  const std::string deep = "<root>" + [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "<a>";
    for (int i = 0; i < 100000; ++i) s += "</a>";
    return s;
  }() + "<nbrthread>3</nbrthread></root>";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    int threads;
    std::string logged;
  };
  const std::string ignored = "Maravel.setting : fichier illisible ou qui n'est pas un fichier ordinaire, ignoré";
  const Case cases[] = {
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 2, ignored},
      {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, 2, ignored},
      {"100,000 nested elements", [&](const std::string& p) { testmw::WriteFile(p, deep); }, 3,
       "Maravel.setting : fichier illisible (elements nested more than 256 deep (line 1, column 774)), seules ses "
       "clés complètes sont reprises"},
      {"5 MB", [](const std::string& p) {
         testmw::WriteFile(p, "<root><nbrthread>3</nbrthread><!--" + std::string(5 << 20, '-') + "--></root>");
       }, 2, "Maravel.setting : fichier de plus de 4194304 octets, ignoré"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWindow();
    Prepare(Ffmpeg::All);
    Module1::nbrthread = 2;
    c.make(SettingsPath());
    Window();
    EXPECT_EQ(Module1::nbrthread, c.threads);
    const auto log = LogLines(Root());
    EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end());
    // Closing writes the settings file: never through a link to a device.
    std::filesystem::remove(SettingsPath());
  }
}

// Values are held as the program's own controls hold them: the slideshow title to a title
// slot (it is drawn on every slide), the frame size as its field holds a typed one.
TEST_F(MainWindowTest, RestoredValuesAreHeldToTheirControls) {
  const std::string longTitle = std::string(10000, 'x') + "^Arial^10^50^50^255^255^255^0^0^0^0";
  testmw::WriteFile(SettingsPath(), "<root><width> 640.6 </width><height>1e3</height><titrage>" + longTitle +
                                        "</titrage></root>");
  Window();
  EXPECT_EQ(Module1::Titrage, std::string(500, 'x'));
  EXPECT_EQ(Field("EditField8").Text(), std::string(500, 'x'));
  EXPECT_EQ(Field("video_width").Text(), "641");
  EXPECT_EQ(Field("video_height").Text(), "576") << "not a size: the start-up value stays";
}

// The settings file keeps the size, not the popup's name for it: after a restart the popup
// shows the preset of the size restored, "libre" for a size that no preset has.
TEST_F(MainWindowTest, TheRestoredSizeShowsItsPreset) {
  struct Case {
    const char* chosen;  // the popup's row before closing, or the size typed in the fields
    const char* width;
    const char* height;
    const char* shownAfterRestart;
  };
  const Case cases[] = {
      {"HD720 ou HD READY", "1280", "720", "HD720 ou HD READY"},
      {"HD1080 ou FULL HD", "1920", "1080", "HD1080 ou FULL HD"},
      {"VGA", "640", "480", "VGA"},
      {"", "800", "600", "libre"},
      {"", "1280", "720", "HD720 ou HD READY"},
      // Two names for 720 x 576: the first one.
      {"DV/D1 PAL", "720", "576", "libre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    Window();
    auto& sizes = Popup("PopupMenu4");
    if (*c.chosen) {
      sizes.SetListIndex(Module1::get_index(sizes, c.chosen));
    } else {
      Field("video_width").SetText(c.width);
      Field("video_height").SetText(c.height);
    }
    CloseWindow();
    Window();
    EXPECT_EQ(Field("video_width").Text(), c.width);
    EXPECT_EQ(Field("video_height").Text(), c.height);
    EXPECT_EQ(Popup("PopupMenu4").Text(), c.shownAfterRestart);
    CloseWindow();
  }
}

// The settings bring back the frame size and the aspect saved with it, whatever their shapes;
// the aspect then follows the frame as before the restart.
TEST_F(MainWindowTest, TheSavedSizeAndAspectComeBackTogether) {
  struct Case {
    const char* preset;
    const char* aspect;       // chosen afterwards
    const char* sameShape;    // a preset of the same shape, chosen after the restart
    const char* otherShape;   // and one of another shape
    const char* otherAspect;  // which the aspect follows
  };
  const Case cases[] = {
      {"HD720 ou HD READY", "4:3", "HD1080 ou FULL HD", "AVI 16/9", "16:9"},
      {"DV/D1 PAL", "16:9", "libre", "VGA", "4:3"},
      {"VGA", "16:9", "VGA", "DV/D1 NTSC", "4:3"},
      {"HD1080 ou FULL HD", "16:9", "HD720 ou HD READY", "DV/D1 NTSC", "4:3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " " + c.aspect);
    Window();
    auto& sizes = Popup("PopupMenu4");
    sizes.SetListIndex(Module1::get_index(sizes, c.preset));
    Popup("Aspect_ratio").SetListIndex(Module1::get_index(Popup("Aspect_ratio"), c.aspect));
    const std::string width = Field("video_width").Text(), height = Field("video_height").Text();
    CloseWindow();
    Window();
    EXPECT_EQ(Field("video_width").Text(), width);
    EXPECT_EQ(Field("video_height").Text(), height);
    EXPECT_EQ(Popup("Aspect_ratio").Text(), c.aspect);
    Popup("PopupMenu4").SetListIndex(Module1::get_index(Popup("PopupMenu4"), c.sameShape));
    EXPECT_EQ(Popup("Aspect_ratio").Text(), c.aspect) << "the same shape keeps the saved aspect";
    Popup("PopupMenu4").SetListIndex(Module1::get_index(Popup("PopupMenu4"), c.otherShape));
    EXPECT_EQ(Popup("Aspect_ratio").Text(), c.otherAspect);
    CloseWindow();
  }
}

// A size typed into the fields shows its preset as well; the popup
// keeps a preset of the same size that the user chose.
TEST_F(MainWindowTest, ATypedSizeShowsItsPreset) {
  Window1& w = Window();
  auto& sizes = Popup("PopupMenu4");
  sizes.SetListIndex(Module1::get_index(sizes, "VGA"));
  Field("video_width").SetText("1280");
  w.video_width_LostFocus();
  EXPECT_EQ(sizes.Text(), "libre") << "1280 x 480 is no preset";
  EXPECT_EQ(Field("video_height").Text(), "480");
  Field("video_height").SetText("720");
  w.video_height_LostFocus();
  EXPECT_EQ(sizes.Text(), "HD720 ou HD READY");
  sizes.SetListIndex(Module1::get_index(sizes, "DV/D1 PAL"));
  w.video_width_LostFocus();
  EXPECT_EQ(sizes.Text(), "DV/D1 PAL");
  EXPECT_EQ(Field("video_width").Text(), "720");
}
