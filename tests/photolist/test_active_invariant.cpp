// The active photo never names another photo's row: after every command that changes the rows,
// Module1::photo_active is the row the panel was loaded from, or -1 with the panel cleared, and
// an edit made through the panel then reaches that photo and no other.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "framework/ui/TabPanel.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

struct Step {
  const char* what;
  std::function<void(PhotoListTest&)> act;
  bool activeStays;  // whether the loaded photo is still in the list afterwards
};

void PrintTo(const Step& step, std::ostream* os) { *os << step.what; }

}  // namespace

class ActiveInvariantTest : public PhotoListTest, public testing::WithParamInterface<Step> {};

// Five photos p0..p4; p2 is loaded into the panel, and the step runs.
TEST_P(ActiveInvariantTest, ActivePhotoFollowsItsRowOrEnds) {
  const Step& step = GetParam();
  AddPhotos({"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"});
  Activate(2);
  ASSERT_EQ(Module1::photo_active, 2);
  const auto loaded = List().RowId(2);
  step.act(*this);

  std::vector<std::string> before = Names();
  std::vector<int> durations;
  for (int r = 0; r < List().ListCount(); ++r) durations.push_back(Rec(r).duration);

  const int active = Module1::photo_active;
  if (step.activeStays) {
    ASSERT_GE(active, 0) << step.what;
    EXPECT_EQ(active, List().RowWithId(loaded)) << step.what;
    EXPECT_EQ(Rec(active).filename.Get(), "p2.jpg") << step.what;
    EXPECT_TRUE(C<fw::TabPanel>("TabPanel1").Enabled()) << step.what;
  } else {
    EXPECT_EQ(active, -1) << step.what;
    EXPECT_FALSE(C<fw::TabPanel>("TabPanel1").Enabled()) << step.what;
  }

  // An edit of the panel: the active photo's record, read, changed, stored back.
  if (active >= 0) Edit(active, [](Module1::photo& p) { p.duration = 999; });
  for (int r = 0; r < List().ListCount(); ++r) {
    EXPECT_EQ(Rec(r).duration, r == active ? 999 : durations[static_cast<std::size_t>(r)])
        << step.what << ": row " << r << " (" << before[static_cast<std::size_t>(r)] << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryListChange, ActiveInvariantTest,
    testing::Values(
        Step{"a row above removed by code",
             [](PhotoListTest& t) { t.List().RemoveRow(0); }, true},
        Step{"insert above by an import",
             [](PhotoListTest& t) { Module1::add_picture(t.List(), t.Photo("new.jpg"), 0); },  // above p2
             true},
        Step{"sort by tick mark",
             [](PhotoListTest& t) {
               t.List().SetCellCheck(0, 0, false);
               t.List().SetCellCheck(1, 0, false);
               PhotoList::TrierSelectionne();  // ticked first: p2 moves to the top
             },
             true},
        Step{"sort by event",
             [](PhotoListTest& t) {
               t.Edit(4, [](Module1::photo& p) { p.evenement.Set("Zoo"); });
               PhotoList::TrierEvenement();  // descending: p4 first, p2 one place down
             },
             true},
        Step{"move the active photo up", [](PhotoListTest&) { PhotoList::EditionMonter(); }, true},
        Step{"move the active photo to the end", [](PhotoListTest&) { PhotoList::EditionEndernier(); }, true},
        Step{"move the active photo first", [](PhotoListTest&) { PhotoList::EditionEnpremier(); }, true},
        Step{"move the active photo down", [](PhotoListTest&) { PhotoList::EditionDescendre(); }, true},
        Step{"drag another row onto its place",
             [](PhotoListTest& t) { t.List().MoveRow(4, 2); }, true},
        Step{"drag the active row", [](PhotoListTest& t) { t.List().MoveRow(2, 0); },
             true},
        Step{"paste above it",
             [](PhotoListTest& t) {
               Module1::clipboard_photo = t.Rec(0);  // copied before p2 was loaded
               Module1::clipboard_ok = true;
               PhotoList::EditionColler();
             },
             true},
        Step{"paste its own copy above it",
             [](PhotoListTest&) {
               PhotoList::EditionCopie();
               PhotoList::EditionColler();
             },
             true},
        Step{"tick commands", [](PhotoListTest&) { PhotoList::EditionInverserSelection(); }, true},
        Step{"delete the active photo", [](PhotoListTest&) { PhotoList::EditionSupprimer(); }, false},
        Step{"cut the active photo", [](PhotoListTest&) { PhotoList::EditionCouper(); }, false},
        Step{"delete every photo", [](PhotoListTest&) { PhotoList::EditionToutsupprimer(); }, false},
        Step{"remove the row by code",
             [](PhotoListTest& t) { t.List().RemoveRow(2); }, false},
        Step{"select another row", [](PhotoListTest& t) { t.List().SetListIndex(0); }, false},
        Step{"select another row, then move it over the active one's place",
             [](PhotoListTest& t) {
               t.List().SetListIndex(3);
               PhotoList::EditionMonter();
             },
             false}),
    [](const testing::TestParamInfo<Step>& info) { return "Step" + std::to_string(info.index); });
