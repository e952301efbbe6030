// The list commands: delete, tick marks, moves, row heights, the photo clipboard and colour
// slides, sorting, and going to the next or previous day, event or place.

#include <filesystem>
#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "framework/PictureDifference.h"
#include "framework/core/PackedPicture.h"
#include "framework/ui/EditField.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

// Reads the column-0 checkbox of each row from top to bottom, so index r of the result is row r;
// an empty list gives an empty vector.
std::vector<bool> Ticks(fw::ListBox& list) {
  std::vector<bool> out;
  for (int r = 0; r < list.ListCount(); ++r) out.push_back(list.CellCheck(r, 0));
  return out;
}

}  // namespace

TEST_F(PhotoListTest, DeleteSelectsANeighbour) {
  struct Case {
    int rows;
    int selected;
    std::vector<std::string> left;
    int selectedAfter;
  };
  // Expected selection after a delete: the row above the one removed, except that removing row 0
  // keeps index 0 and removing the only row leaves -1.
  const Case cases[] = {
      {3, -1, {"a", "b", "c"}, -1},  // nothing selected: nothing removed
      {3, 0, {"b", "c"}, 0},         // the new first row
      {3, 1, {"a", "c"}, 0},         // the row above
      {3, 2, {"a", "b"}, 1},         // the new last row
      {1, 0, {}, -1},                // an empty list, and no import asked for
  };
  for (const Case& c : cases) {
    // Each case starts from an empty list so that no case depends on the rows left by the one
    // before.
    List().DeleteAllRows();
    const std::vector<std::string> all = {"a", "b", "c"};
    // The first `rows` names of a, b, c, in order, so a case with 1 row holds only "a".
    for (int i = 0; i < c.rows; ++i) AddPhotos({all[static_cast<std::size_t>(i)]});
    List().SetListIndex(c.selected);
    TheApp().EditionSupprimer_Action();
    EXPECT_EQ(Names(), c.left) << "selected " << c.selected;
    EXPECT_EQ(List().ListIndex(), c.selectedAfter) << "selected " << c.selected;
  }
  AddPhotos({"x", "y"});
  TheApp().EditionToutsupprimer_Action();
  EXPECT_EQ(List().ListCount(), 0);
  // No dialog was raised in the whole test, including when the single row was deleted and the list
  // became empty.
  EXPECT_TRUE(DialogScript::History().empty());
}

TEST_F(PhotoListTest, TickCommandsOverEveryRowWhateverTheSelection) {
  AddPhotos({"a", "b", "c"});
  // Rows arrive ticked, so unticking b gives the pattern true, false, true, and the inversion
  // below turns it into false, true, false.
  List().SetCellCheck(1, 0, false);
  List().SetListIndex(1);
  TheApp().EditionInverserSelection_Action();
  EXPECT_EQ(Ticks(List()), (std::vector<bool>{false, true, false}));
  TheApp().EditionToutselectionner_Action();
  EXPECT_EQ(Ticks(List()), (std::vector<bool>{true, true, true}));
  TheApp().EditionToutdeselectionner_Action();
  EXPECT_EQ(Ticks(List()), (std::vector<bool>{false, false, false}));
  // The highlighted row is still 1 after all three commands, so they change ticks and not the
  // selection.
  EXPECT_EQ(List().ListIndex(), 1);
  List().DeleteAllRows();
  // There is no expectation here: the test only needs these commands to run on zero rows.
  TheApp().EditionToutselectionner_Action();  // on an empty list: nothing
  TheApp().EditionInverserSelection_Action();
}

TEST_F(PhotoListTest, RowHeights) {
  EXPECT_EQ(List().DefaultRowHeight(), 64);
  // Eleven increases from 64 reach the 240 ceiling, and one more leaves it unchanged.
  for (int i = 0; i < 11; ++i) PhotoList::AffichageAugmenter();
  EXPECT_EQ(List().DefaultRowHeight(), 240);
  PhotoList::AffichageAugmenter();
  EXPECT_EQ(List().DefaultRowHeight(), 240);
  struct Case {
    void (*command)();
    int height;
  };
  const Case fixed[] = {{&PhotoList::Affichagepetit, 32}, {&PhotoList::AffichageGrand, 128}, {&PhotoList::AffichageMoyen, 64}};
  for (const Case& c : fixed) {
    c.command();
    EXPECT_EQ(List().DefaultRowHeight(), c.height);
  }
  // From the small size of 32, one decrease reaches the 16 floor, and a second decrease stays
  // there.
  PhotoList::Affichagepetit();
  PhotoList::AffichageDiminuer();
  EXPECT_EQ(List().DefaultRowHeight(), 16);
  PhotoList::AffichageDiminuer();
  EXPECT_EQ(List().DefaultRowHeight(), 16);
}

TEST_F(PhotoListTest, MovesCarryTheWholeRow) {
  struct Case {
    const char* what;
    void (*command)();
    int selected;
    std::vector<std::string> order;
    int selectedAfter;
  };
  // Moves toward an end the row is already at, and moves with nothing selected, leave both the
  // order and the selection as they were.
  const Case cases[] = {
      {"first", &PhotoList::EditionEnpremier, 2, {"c", "a", "b", "d"}, 0},
      {"first, already", &PhotoList::EditionEnpremier, 0, {"a", "b", "c", "d"}, 0},
      {"up", &PhotoList::EditionMonter, 2, {"a", "c", "b", "d"}, 1},
      {"up from the top", &PhotoList::EditionMonter, 0, {"a", "b", "c", "d"}, 0},
      {"down", &PhotoList::EditionDescendre, 1, {"a", "c", "b", "d"}, 2},
      {"down from the last but one", &PhotoList::EditionDescendre, 2, {"a", "b", "d", "c"}, 3},
      {"down from the bottom", &PhotoList::EditionDescendre, 3, {"a", "b", "c", "d"}, 3},
      {"last", &PhotoList::EditionEndernier, 1, {"a", "c", "d", "b"}, 3},
      {"last, already", &PhotoList::EditionEndernier, 3, {"a", "b", "c", "d"}, 3},
      {"first without a selection", &PhotoList::EditionEnpremier, -1, {"a", "b", "c", "d"}, -1},
      {"last without a selection", &PhotoList::EditionEndernier, -1, {"a", "b", "c", "d"}, -1},
  };
  for (const Case& c : cases) {
    List().DeleteAllRows();
    AddPhotos({"a", "b", "c", "d"});
    // Rows 0 and 2 (a and c) are ticked and rows 1 and 3 are not, so each tick shows where a
    // photo's row went.
    for (int r = 0; r < 4; ++r) List().SetCellCheck(r, 0, r % 2 == 0);  // a and c ticked
    // Giving b a place makes its record unlike the others, so a move that carried only the name
    // would be caught by the record check below.
    Edit(1, [](Module1::photo& p) { p.lieu.Set("Lyon"); });
    std::vector<fw::PackedPicture> thumbs;
    for (int r = 0; r < 4; ++r) thumbs.push_back(List().CellTag(r, 0).As<fw::PackedPicture>());
    std::vector<std::string> images;
    // Each row's record is kept as a string to compare after the move.
    for (int r = 0; r < 4; ++r) images.push_back(Rec(r).StringValue(true));
    List().SetListIndex(c.selected);
    c.command();
    EXPECT_EQ(Names(), c.order) << c.what;
    EXPECT_EQ(List().ListIndex(), c.selectedAfter) << c.what;
    for (int r = 0; r < 4; ++r) {
      // Recovers the original row from the name's letter, for example "c" - 'a' = 2, which was
      // ticked because 2 is even.
      const int was = c.order[static_cast<std::size_t>(r)][0] - 'a';
      EXPECT_EQ(List().CellCheck(r, 0), was % 2 == 0) << c.what << " row " << r;
      EXPECT_EQ(List().CellType(r, 0), fw::ListBox::TypeCheckbox);
      EXPECT_EQ(List().CellTag(r, 0).As<fw::PackedPicture>(), thumbs[static_cast<std::size_t>(was)]) << "the same thumbnail";
      EXPECT_EQ(Rec(r).StringValue(true), images[static_cast<std::size_t>(was)]) << c.what << " row " << r;
    }
  }
}

TEST_F(PhotoListTest, ClipboardCopyCutPaste) {
  // The paste menu item; the checks below read and set whether it is enabled.
  auto paste = EditionColler();
  ASSERT_TRUE(paste);
  AddPhotos({"a", "b"});
  // Nothing to paste yet, or nothing selected to copy.
  TheApp().EditionColler_Action();
  EXPECT_EQ(List().ListCount(), 2);
  // With no row selected, a copy must leave the clipboard flag unset.
  List().SetListIndex(-1);
  TheApp().EditionCopie_Action();
  EXPECT_FALSE(Module1::clipboard_ok);

  // Angle, event and background are set so that the equality checks on the pasted records cover
  // those fields as well.
  Edit(0, [](Module1::photo& p) {
    p.angle = 33.5;
    p.evenement.Set("Noces");
    p.background = fw::RGB(7, 7, 7);
  });
  const Module1::photo a = Rec(0);
  const fw::Picture thumbnail = PhotoList::Thumbnail(List(), 0);
  List().SetListIndex(0);
  // Paste is disabled by hand first, so seeing it enabled afterwards shows that the cut enables
  // it.
  paste->SetEnabled(false);
  TheApp().EditionCouper_Action();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(Module1::clipboard_ok);
  EXPECT_TRUE(paste->Enabled());

  List().SetListIndex(-1);
  // b is unticked, yet both pasted rows come back ticked, so a pasted row does not take its tick
  // from the row beside it.
  List().SetCellCheck(0, 0, false);
  // With nothing selected, each paste appends at the end, and the clipboard survives a paste,
  // which gives two copies of a.
  TheApp().EditionColler_Action();
  TheApp().EditionColler_Action();
  ASSERT_EQ(Names(), (std::vector<std::string>{"b", "a", "a"}));
  EXPECT_EQ(Rec(1), a) << "the record whole, its own background included";
  EXPECT_EQ(Rec(2), a);
  for (int r : {1, 2})
    EXPECT_EQ(picdiff::Of(PhotoList::Thumbnail(List(), r), thumbnail).most, 0) << "the cut photo's thumbnail, row " << r;
  EXPECT_TRUE(List().CellCheck(1, 0));
  EXPECT_TRUE(List().CellCheck(2, 0));

  // Copy, then paste with the copied row selected: the copy lands above it.
  List().SetListIndex(0);
  TheApp().EditionCopie_Action();
  TheApp().EditionColler_Action();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "b", "a", "a"}));
  // Index 1 is the first b, pushed down by the copy above it, so the selection stays on the row
  // that was selected.
  EXPECT_EQ(List().ListIndex(), 1);
  EXPECT_EQ(Module1::photo_active, -1) << "no command here makes a photo active";
}

TEST_F(PhotoListTest, PastingAPhotoWhoseFileIsGoneChangesNoRow) {
  AddPhotos({"gone.jpg", "b.jpg", "c.jpg"});
  List().SetListIndex(0);
  TheApp().EditionCopie_Action();
  // The file is removed after the copy, so the clipboard holds a record whose image can no longer
  // be read.
  std::filesystem::remove(Photos() + "/gone.jpg");
  std::vector<std::string> images;
  for (int r = 0; r < 3; ++r) images.push_back(Rec(r).StringValue(true));
  List().SetListIndex(-1);
  TheApp().EditionColler_Action();
  // The paste adds no row, and the records compared below are unchanged.
  ASSERT_EQ(List().ListCount(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Rec(r).StringValue(true), images[static_cast<std::size_t>(r)]) << r;
}

TEST_F(PhotoListTest, ColourSlidesAndTheirPaste) {
  // The two answers are used in order: the first insertion gets red, and the second is cancelled.
  DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(255, 0, 0)));
  DialogScript::Queue(DialogAnswer::Cancel());
  TheApp().InsererFonddecouleur_Action();
  TheApp().InsererFonddecouleur_Action();  // cancelled: nothing
  ASSERT_EQ(List().ListCount(), 1);
  EXPECT_EQ(DialogScript::History()[0].kind, "color");
  EXPECT_EQ(DialogScript::History()[0].text, "Choisir une couleur de fond");
  EXPECT_EQ(Rec(0).background, fw::RGB(255, 0, 0));
  // The pixel at (10, 10) is red, so the thumbnail is filled with the chosen colour.
  EXPECT_EQ(PhotoList::Thumbnail(List(), 0).RGBSurface().Pixel(10, 10), fw::RGB(255, 0, 0));

  // Copied at 720 x 576, pasted at 1280 x 720: a new thumbnail at the new size, the old record.
  List().SetListIndex(0);
  TheApp().EditionCopie_Action();
  // The video size is changed between the copy and the paste, so the paste must build a new
  // thumbnail.
  Field("video_width").SetText("1280");
  Field("video_height").SetText("720");
  List().SetListIndex(-1);
  TheApp().EditionColler_Action();
  ASSERT_EQ(List().ListCount(), 2);
  const fw::Picture thumb = PhotoList::Thumbnail(List(), 1);
  EXPECT_EQ(thumb.Width(), 360);
  // 202 agrees with a width of 360 at the new 1280 x 720 ratio: 360 × 720 / 1280 = 202.5,
  // truncated.
  EXPECT_EQ(thumb.Height(), 202);
  // The record keeps the 720 x 576 it was copied at, and only the thumbnail follows the new size.
  EXPECT_EQ(Rec(1).width, 720);
  EXPECT_EQ(Rec(1).height, 576);
  EXPECT_EQ(Rec(1), Rec(0));
}

TEST_F(PhotoListTest, SortsAlternateTheirDirectionWhateverTheKey) {
  AddPhotos({"b.jpg", "c.jpg", "a.jpg"});
  const char* dates[] = {"20090305140709", "20110101000000", "20000101120000"};
  const char* places[] = {"Paris", "", "lyon"};
  for (int r = 0; r < 3; ++r)
    Edit(r, [&](Module1::photo& p) {
      p.sortdate.Set(dates[r]);
      p.lieu.Set(places[r]);
    });
  // a.jpg (row 2) is unticked, which gives the sort on ticks something to separate.
  List().SetCellCheck(2, 0, false);

  struct Case {
    void (*command)();
    std::vector<std::string> order;
  };
  // The direction turns at every sort even when the key changes; in the place sort, lyon comes
  // before Paris, which a byte comparison would not do ('P' is below 'l'), so that comparison
  // ignores case.
  const Case cases[] = {
      {&PhotoList::TrierNom, {"c.jpg", "b.jpg", "a.jpg"}},            // first sort: descending
      {&PhotoList::TrierLieu, {"c.jpg", "a.jpg", "b.jpg"}},           // ascending: "", lyon, Paris
      {&PhotoList::TrierDatecreation, {"c.jpg", "b.jpg", "a.jpg"}},   // descending: newest first
      {&PhotoList::TrierDatecreation, {"a.jpg", "b.jpg", "c.jpg"}},   // oldest first
      {&PhotoList::TrierSelectionne, {"b.jpg", "c.jpg", "a.jpg"}},    // descending: ticked first
      {&PhotoList::TrierSelectionne, {"a.jpg", "b.jpg", "c.jpg"}},    // ascending: unticked first
  };
  for (const Case& c : cases) {
    c.command();
    EXPECT_EQ(Names(), c.order);
  }
  // Column 1 is the hidden key column that every sort fills and sorts on.
  EXPECT_EQ(List().SortedColumn(), 1);
  // The key of the last sort stays in the hidden column.
  EXPECT_EQ(List().Cell(0, 1), "False");
}

TEST_F(PhotoListTest, SortingAnEmptyListStillTurnsTheDirection) {
  TheApp().TrierNom_Action();
  // The direction turns even with no rows, so the first sort with rows is ascending.
  EXPECT_EQ(List().ColumnSortDirection(1), fw::ListBox::SortDescending);
  AddPhotos({"b.jpg", "c.jpg", "a.jpg"});
  TheApp().TrierNom_Action();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(PhotoListTest, GoToTheNextOrPreviousRun) {
  AddPhotos({"0", "1", "2", "3", "4"});
  // Days: rows 0 and 1 fall on the first day, rows 2 and 3 on the second, and row 4 on the third.
  const char* days[] = {"20090101100000", "20090101230000", "20090102080000", "20090102090000", "20090103000000"};
  // Mariage and MARIAGE form one run, the two empty events another, and Vacances a third.
  const char* events[] = {"Mariage", "MARIAGE", "", "", "Vacances"};
  for (int r = 0; r < 5; ++r)
    Edit(r, [&](Module1::photo& p) {
      p.sortdate.Set(days[r]);
      p.evenement.Set(events[r]);
    });
  struct Case {
    void (*command)();
    int from;
    std::vector<int> visits;  // the selection after each of three uses
  };
  const Case cases[] = {
      {&PhotoList::AllerDatesuivante, 0, {2, 4, 4}},
      {&PhotoList::AllerDateprecedente, 4, {3, 1, 1}},
      {&PhotoList::AllerversEvenementsuivant, 0, {2, 4, 4}},  // case does not separate a run
      {&PhotoList::AllerversEvenementprecedent, 4, {3, 1, 1}},
      {&PhotoList::AllerversLieusuivant, 0, {0, 0, 0}},       // one run of empty places
      {&PhotoList::AllerDatesuivante, -1, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    // Each case sets its own starting row, since a case's three moves leave the selection wherever
    // they end.
    List().SetListIndex(c.from);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      c.command();
      seen.push_back(List().ListIndex());
    }
    EXPECT_EQ(seen, c.visits) << "from " << c.from;
  }
}
