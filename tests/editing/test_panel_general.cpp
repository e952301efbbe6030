// The settings panel's transition popups, background colour, event and place.
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "editing/BatchDialogs.h"
#include "framework/core/PackedPicture.h"
#include "framework/core/Text.h"
#include "framework/ui/PushButton.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;
using edtest::Near;

namespace {

// Two photos. The second gets transition code 5 with an 11-frame transition and is made active.
// The first keeps transition 0, which the tests use to show that no other row was written.
class GeneralTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AddPhotos({"a.jpg", "b.jpg"});
    Edit(1, [](Module1::photo& p) {
      p.transition = 5;
      p.duration_transition = 11;
    });
    Activate(1);
  }

  // Selects every row whose text equals the family, so with no match the popup keeps its index.
  // Selecting a row fires the same change handling as a user's choice, which refills PopupMenu3.
  void ChooseFamily(const std::string& family) {
    auto& families = Popup("PopupMenu2");
    for (int i = 0; i < families.ListCount(); ++i)
      if (families.List(i) == family) families.SetListIndex(i);
  }
};

}  // namespace

// For each family, the test checks the name popup's row count, its selection at row 0 and, where a
// first name is given, that name and the code stored at once. The Iris case has a null first name,
// so its name and code are not checked.
TEST_F(GeneralTest, TransitionsByFamilyAndName) {
  struct Case {
    const char* family;
    int rows;
    const char* first;
    std::int32_t code;
  };
  const Case cases[] = {
      {"Sans", 1, "Sans", -1}, {"Défaut", 1, "Fondu", 0}, {"Wipe", 35, "Slide horizontal", 1},
      {"Iris", 27, nullptr, 0}, {"Alea", 1, "Random effect", 409},
  };
  auto& names = Popup("PopupMenu3");
  for (const Case& c : cases) {
    const auto refreshed = Watch([&] { ChooseFamily(c.family); });
    EXPECT_EQ(names.ListCount(), c.rows) << c.family;
    EXPECT_EQ(names.ListIndex(), 0) << c.family;
    if (c.first) {
      EXPECT_EQ(names.Text(), c.first);
      EXPECT_EQ(Rec(1).transition, c.code) << "the family's first transition, at once";
    }
    EXPECT_EQ(refreshed.rows, (std::set<int>{1})) << "the row names its transition";
    EXPECT_FALSE(refreshed.preview);
  }
  // Another transition of the family: its code, and nothing else of the record.
  ChooseFamily("Wipe");
  const Module1::photo before = Rec(1);
  names.SetListIndex(4);
  Module1::photo expected = before;
  // The stored code is the row's tag text read as a number and narrowed to 32 bits. The whole
  // record is compared, so a choice that changed any other field would fail.
  expected.transition = fw::ToInt32(fw::Val(names.RowTag(4).StringValue()));
  EXPECT_EQ(Rec(1), expected);
  EXPECT_EQ(Rec(1).duration_transition, 11);
  EXPECT_EQ(Rec(0).transition, 0) << "no other row";
}

TEST_F(GeneralTest, FamiliesWithoutAnActivePhotoAndOnLoading) {
  // Loading selected the photo's own transition (code 5 of "Wipe") and stored nothing.
  EXPECT_EQ(Popup("PopupMenu2").Text(), "Wipe");
  EXPECT_EQ(Popup("PopupMenu3").ListIndex(), 4);
  EXPECT_EQ(Rec(1).transition, 5);

  List().SetListIndex(0);
  ASSERT_EQ(Module1::photo_active, -1);
  const Module1::photo a = Rec(0), b = Rec(1);
  ChooseFamily("Iris");
  EXPECT_EQ(Popup("PopupMenu3").ListCount(), 27);
  // Without an active photo, choosing a family still refills the names but selects none, and
  // choosing a name afterwards writes to neither record.
  EXPECT_EQ(Popup("PopupMenu3").ListIndex(), -1) << "nothing chosen without a photo";
  Popup("PopupMenu3").SetListIndex(2);
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}

// The panel's Radial names, each as "name=tag", are compared with the batch dialog's list after
// the dialog selects row 3 of its family popup. The comparison passes only if that row is Radial
// there, and the two family lists must match row for row.
TEST_F(GeneralTest, ThePanelAndTheBatchDialogListTheSameTransitions) {
  ChooseFamily("Radial");
  std::vector<std::string> panel;
  for (int i = 0; i < Popup("PopupMenu3").ListCount(); ++i)
    panel.push_back(Popup("PopupMenu3").List(i) + "=" + Popup("PopupMenu3").RowTag(i).StringValue());
  std::vector<std::string> families, batch;
  DialogScript::Queue(DialogAnswer::InWindow([&](fw::Window& w) {
    auto& f = w.Control<fw::PopupMenu>("PopupMenu2");
    for (int i = 0; i < f.ListCount(); ++i) families.push_back(f.List(i));
    f.SetListIndex(3);
    auto& n = w.Control<fw::PopupMenu>("PopupMenu1");
    for (int i = 0; i < n.ListCount(); ++i) batch.push_back(n.List(i) + "=" + n.RowTag(i).StringValue());
    w.Control<fw::PushButton>("PushButton2").Push();
  }));
  // ShowModal runs the queued answer inside the dialog, which fills families and batch before
  // returning.
  Windows_Transition::instance().ShowModal();
  EXPECT_EQ(families, RowsOf(Popup("PopupMenu2")));
  EXPECT_EQ(panel.size(), 40u);
  EXPECT_EQ(batch, panel);
}

// The thumbnail in column 0's tag is kept before any change, so the test can show that a photo's
// background leaves it as it was.
TEST_F(GeneralTest, BackgroundColourOfAPhoto) {
  const fw::PackedPicture thumbnail = List().CellTag(1, 0).As<fw::PackedPicture>();
  // Cancelled: nothing changes, nothing is drawn.
  Edit(1, [](Module1::photo& p) { p.background = fw::RGB(1, 2, 3); });
  // before carries the non-default background (1, 2, 3), so a cancel that reset it would fail the
  // comparison.
  Module1::photo before = Rec(1);
  DialogScript::Queue(DialogAnswer::Cancel());
  // MouseDown returns false when the picker is cancelled.
  auto refreshed = Watch([&] { EXPECT_FALSE(Window().CustomButton1_MouseDown(3, 3)); });
  EXPECT_EQ(Rec(1), before);
  EXPECT_FALSE(refreshed.preview);

  // Red: stored, shown on the swatch, rendered; the photo keeps its thumbnail and its row.
  DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(255, 0, 0)));
  refreshed = Watch([&] { Window().CustomButton1_MouseDown(3, 3); });
  // Only the background differs from before, and the whole record is compared.
  before.background = fw::RGB(255, 0, 0);
  EXPECT_EQ(Rec(1), before);
  EXPECT_EQ(Swatch("CustomButton1").buttoncolor, fw::RGB(255, 0, 0));
  EXPECT_TRUE(List().CellTag(1, 0).As<fw::PackedPicture>() == thumbnail);
  // For a photo, a chosen colour renders the preview but redraws no row, because its thumbnail
  // stays the same.
  EXPECT_TRUE(refreshed.preview);
  EXPECT_TRUE(refreshed.rows.empty());
  // There are at least two dialogs: the cancelled picker and this one. The last entry holds the
  // picker's kind and its prompt.
  ASSERT_GE(DialogScript::History().size(), 2u);
  EXPECT_EQ(DialogScript::History().back().kind, "color");
  EXPECT_EQ(DialogScript::History().back().text, "Choisir une couleur de fond");

  // The same colour confirmed again is still stored and rendered.
  DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(255, 0, 0)));
  // Choosing the colour already stored still renders the preview, so equal values are not skipped.
  refreshed = Watch([&] { Window().CustomButton1_MouseDown(3, 3); });
  EXPECT_TRUE(refreshed.preview);

  // With no active photo no picker opens (an unexpected dialog would fail the test).
  List().SetListIndex(0);
  // The history size is taken before the click. An unchanged size afterwards shows that no dialog
  // was opened.
  const std::size_t shown = DialogScript::History().size();
  EXPECT_FALSE(Window().CustomButton1_MouseDown(3, 3));
  EXPECT_EQ(DialogScript::History().size(), shown);
}

// Unlike a photo's thumbnail, a colour slide's thumbnail is its colour. A new colour draws it
// again at the same size, and the slide's row is redrawn at once.
TEST_F(GeneralTest, BackgroundColourOfAColourSlide) {
  List().SetListIndex(-1);
  Module1::add_picture(List(), "", fw::RGB(200, 0, 0));
  // The new colour slide is the list's last row.
  const int row = List().LastIndex();
  const fw::PackedPicture old = List().CellTag(row, 0).As<fw::PackedPicture>();
  Activate(row);
  DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(0, 0, 255)));
  const auto refreshed = Watch([&] { Window().CustomButton1_MouseDown(3, 3); });
  EXPECT_EQ(Rec(row).background, fw::RGB(0, 0, 255));
  EXPECT_FALSE(List().CellTag(row, 0).As<fw::PackedPicture>() == old);
  const fw::Picture now = PhotoList::Thumbnail(List(), row);
  EXPECT_EQ(now.Width(), old.Width());
  EXPECT_EQ(now.Height(), old.Height());
  EXPECT_EQ(now.RGBSurface().Pixel(now.Width() / 2, now.Height() / 2), fw::RGB(0, 0, 255));
  EXPECT_TRUE(refreshed.rows.count(row)) << "the row shows its new thumbnail at once";
  EXPECT_TRUE(refreshed.preview);
  EXPECT_TRUE(Near(PreviewAt(0.5, 0.5), fw::RGB(0, 0, 255)));
}

// Events are completed as they are typed and places are not. commit sets the text, then calls the
// matching LostFocus, which is where a text is stored and listed.
TEST_F(GeneralTest, EventAndPlaceLists) {
  auto& events = Combo("ComboBox1");
  auto& places = Combo("ComboBox2");
  EXPECT_TRUE(events.AutoComplete());
  EXPECT_FALSE(places.AutoComplete());

  auto commit = [&](fw::ComboBox& combo, const std::string& text) {
    combo.SetText(text);
    if (&combo == &events)
      Window().ComboBox1_LostFocus();
    else
      Window().ComboBox2_LostFocus();
  };
  auto rows = [](const fw::ComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.ListCount(); ++i) out.push_back(c.List(i));
    return out;
  };

  auto refreshed = Watch([&] { commit(events, "Mariage"); });
  EXPECT_EQ(rows(events), (std::vector<std::string>{"Mariage"}));
  EXPECT_EQ(Rec(1).evenement.Get(), "Mariage");
  EXPECT_TRUE(refreshed.rows.empty());
  EXPECT_FALSE(refreshed.preview);

  commit(events, "Baptême");
  // A text already in the list is stored again but not listed twice. The list keeps the order in
  // which texts were first entered.
  commit(events, "Mariage");  // already listed: stored, not listed twice
  EXPECT_EQ(rows(events), (std::vector<std::string>{"Mariage", "Baptême"}));
  EXPECT_EQ(Rec(1).evenement.Get(), "Mariage");
  // An empty text neither clears the stored event nor joins the list.
  commit(events, "");  // an empty text changes nothing
  EXPECT_EQ(Rec(1).evenement.Get(), "Mariage");
  EXPECT_EQ(rows(events).size(), 2u);

  commit(places, "Biarritz");
  EXPECT_EQ(Rec(1).lieu.Get(), "Biarritz");
  EXPECT_EQ(Rec(1).evenement.Get(), "Mariage");
  // Each combo keeps its own list, so a place never joins the events.
  EXPECT_EQ(rows(places), (std::vector<std::string>{"Biarritz"})) << "the lists are apart";

  // A row picked from the list is committed at once.
  events.SetListIndex(1);
  // Picking row 1 stored "Baptême" without any LostFocus call.
  EXPECT_EQ(Rec(1).evenement.Get(), "Baptême");
  // KeyDown returns false for Return and for other keys, so neither is swallowed.
  EXPECT_FALSE(Window().ComboBox1_KeyDown("\r"));
  EXPECT_FALSE(Window().ComboBox2_KeyDown("x"));

  // With no active photo a new text still joins the list; no record changes.
  List().SetListIndex(0);
  const Module1::photo a = Rec(0), b = Rec(1);
  commit(places, "Lourdes");
  EXPECT_EQ(rows(places), (std::vector<std::string>{"Biarritz", "Lourdes"}));
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}
