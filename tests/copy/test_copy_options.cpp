// The copy options: the format/check-box interlock, the size fields that follow their box, and
// the clean-up of the sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/OutputControls.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using testmw::MainWindowTest;

TEST_F(MainWindowTest, FormatAndBoxesHoldEachOtherInCheck) {
  // A step is a box ticked or unticked ("9+", "10-") or a row chosen ("r4").
  struct Case {
    std::vector<std::string> steps;
    int row;
  };
  // Each case lists its steps and the format row they must end on; reading the table, ticking box
  // 9 at row 0 moves the format to row 1, choosing row 0 while box 10 is ticked ends on row 1, and
  // unticking both boxes brings it back to row 0.
  const Case cases[] = {
      {{"r0"}, 0},
      {{"r3"}, 3},
      {{"9+"}, 1},
      {{"r4", "9+"}, 4},
      {{"10+", "r0"}, 1},
      {{"9+", "10+", "r4", "9-"}, 1},
      {{"9+", "10+", "r4", "9-", "10-"}, 0},
      {{"10+", "r6", "10-"}, 0},
      {{"9+", "9-", "r5"}, 5},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& s : c.steps) trace += s + " ";
    SCOPED_TRACE(trace);
    // Every case starts from both boxes unticked and row 0, so no case inherits the row the
    // previous one ended on.
    Check("CheckBox9").SetValue(false);
    Check("CheckBox10").SetValue(false);
    Popup("PopupMenu7").SetListIndex(0);
    for (const auto& s : c.steps) {
      // "r4" chooses row 4; otherwise the last character is the sign, so "10-" unticks CheckBox10
      // and "9+" ticks CheckBox9.
      if (s[0] == 'r') Popup("PopupMenu7").SetListIndex(std::stoi(s.substr(1)));
      else Check(s.substr(0, s.size() - 1) == "9" ? "CheckBox9" : "CheckBox10").SetValue(s.back() == '+');
    }
    EXPECT_EQ(Popup("PopupMenu7").ListIndex(), c.row);
  }
}

TEST_F(MainWindowTest, SizeFieldsFollowTheirBoxAndKeepTheirTexts) {
  Field("video_width1").SetText("640");
  Check("CheckBox10").SetValue(true);
  EXPECT_TRUE(Field("video_width1").Visible());
  EXPECT_TRUE(Field("video_height1").Visible());
  EXPECT_TRUE(C<fw::StaticText>("StaticText51").Visible());
  // Unticking hides the fields without clearing them: the "640" typed before is still there once
  // the box is ticked again.
  Check("CheckBox10").SetValue(false);
  EXPECT_FALSE(Field("video_width1").Visible());
  EXPECT_FALSE(Field("video_height1").Visible());
  EXPECT_FALSE(C<fw::StaticText>("StaticText51").Visible());
  Check("CheckBox10").SetValue(true);
  EXPECT_EQ(Field("video_width1").Text(), "640");
}

TEST_F(MainWindowTest, SizeTextsBecomeWholeNumbers) {
  struct Case {
    const char* typed;
    const char* result;
  };
  // Signs are dropped ("-640" gives "640"), halves round up ("800.5" gives "801", ".5" gives "1"),
  // and any text that is not wholly a plain decimal number (exponent, hex, comma, trailing
  // letters) gives "0".
  const Case cases[] = {{"", "0"},      {"abc", "0"},    {"12abc", "0"},   {"-640", "640"}, {"0800", "800"},
                        {"800.4", "800"}, {"800.5", "801"}, {" 720 ", "720"}, {"1e3", "0"},    {"0x10", "0"},
                        {"+12", "12"},  {".5", "1"},     {"-", "0"},       {"12,5", "0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(encode::NormalizeSizeText(c.typed), c.result) << c.typed;
    // Through the fields' own focus-loss handlers.
    for (const char* name : {"video_width1", "video_height1", "video_width", "video_height"}) {
      Field(name).SetText(c.typed);
      auto& w = Window();
      std::string n = name;
      // Each field's own focus-loss handler is called, so every handler is checked to apply the
      // same normalisation as NormalizeSizeText.
      if (n == "video_width1") w.video_width1_LostFocus();
      if (n == "video_height1") w.video_height1_LostFocus();
      if (n == "video_width") w.video_width_LostFocus();
      if (n == "video_height") w.video_height_LostFocus();
      EXPECT_EQ(Field(name).Text(), c.result) << name << " " << c.typed;
    }
  }
}

TEST_F(MainWindowTest, ReturnCommitsASizeFieldAndIsNotSwallowed) {
  Window1& w = Window();
  w.Show();
  w.Activate();
  auto& field = Field("video_width1");
  Check("CheckBox10").SetValue(true);
  field.SetFocus();
  if (auto* app = fw::Application::Instance()) app->DoEvents();
  // The Return path needs the field to hold the keyboard focus, so the test is skipped where it
  // cannot.
  if (!field.HasFocus()) GTEST_SKIP() << "the keyboard focus cannot be had on this platform";
  field.SetText("-640");
  // A letter is not swallowed and commits nothing: the text stays unnormalised until Return.
  EXPECT_FALSE(w.video_width1_KeyDown("a"));
  EXPECT_EQ(field.Text(), "-640");
  EXPECT_FALSE(w.video_width1_KeyDown("\r"));
  // Events are pumped before the checks, so Return's normalisation ("-640" to "640") and the
  // field's loss of focus are in place.
  if (auto* app = fw::Application::Instance()) app->DoEvents();
  EXPECT_EQ(field.Text(), "640");
  EXPECT_FALSE(field.HasFocus());
}

}  // namespace
