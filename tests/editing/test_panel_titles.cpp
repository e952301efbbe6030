// The title list of the active photo: add, edit and delete through the title format dialog,
// the record's eleven slots rewritten from the list after each command.
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "framework/core/FontFamily.h"
#include "framework/core/Text.h"
#include "framework/ui/Fonts.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;

namespace {

// The font name a new title ("Arial") comes back with from the dialog: Arial when installed,
// otherwise the family that draws it.
std::string ArialAsListed() {
  for (int i = 0; i < fw::FontCount(); ++i)
    if (fw::EqualsNoCase(fw::Font(i), "Arial")) return fw::Font(i);
  return fw::DrawnFontFamily("Arial");
}

// Joins twelve "^" fields: the text, the font, then size 12, positions 50 and 80, yellow text
// (255, 255, 0), a black shadow and shadow size 2. Every helper-built titling differs only in its
// first two fields.
std::string Titling(const std::string& text, const std::string& font = "DejaVu Sans") {
  return text + "^" + font + "^12^50^80^255^255^0^0^0^0^2";
}

// Two photos are added and the second (index 1) is activated, so the title list shows Rec(1) and
// every slot check reads that record.
class TitlesTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AddPhotos({"a.jpg", "b.jpg"});
    Activate(1);
  }
  // Reads all eleven text slots, 0 through 10, empty ones included, so a comparison also proves
  // that the trailing slots were blanked.
  std::vector<std::string> Slots() {
    std::vector<std::string> out;
    const Module1::photo p = Rec(1);
    for (int i = 0; i <= 10; ++i) out.push_back(p.text.Get(i));
    return out;
  }
  // Reads the captions shown in the title list; the full titling of each row sits in its cell tag
  // instead.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < TitleList().ListCount(); ++i) out.push_back(TitleList().List(i));
    return out;
  }
  // Titles put in the record and loaded.
  void Load(const std::vector<std::string>& titlings) {
    // Writes the given titlings into the first slots and blanks the rest. Activating again makes
    // the panel rebuild its list from the record.
    Edit(1, [&](Module1::photo& p) {
      for (int i = 0; i <= 10; ++i) p.text.Set(i, i < static_cast<int>(titlings.size()) ? titlings[i] : "");
    });
    Activate(1);
  }
  // Pads to the eleven entries that Slots returns. For example, {"A", "B"} becomes "A", "B"
  // followed by nine empty strings.
  static std::vector<std::string> Packed(std::vector<std::string> titlings) {
    titlings.resize(11);
    return titlings;
  }
};

}  // namespace

TEST_F(TitlesTest, AddedTitlesGoToTheListAndTheRecord) {
  // The answer is registered before the command that opens the dialog, and the dialog runs it when
  // shown.
  AnswerTitleDialog([](Titre_format& d) {
    EXPECT_EQ(d.Control<fw::EditField>("EditField1").Text(), "") << "a new title starts empty";
    EXPECT_EQ(Module1::titrage_edition, -1);
    TypeTitle(d, "Bonjour");
    Press(d, "BevelButton1");
  });
  // Watch records what the command refreshed; here it must include the slide preview.
  const auto refreshed = Watch([&] { Window().BevelButton14_Action(); });
  // A new title comes back with size 10, positions 50/50, white text, a black shadow and shadow
  // size 0. Only the font spelling depends on the installed fonts.
  const std::string added = "Bonjour^" + ArialAsListed() + "^10^50^50^255^255^255^0^0^0^0";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bonjour"}));
  // The row shows only the first field; the whole titling is kept in the row's tag.
  EXPECT_EQ(TitleList().CellTag(0, 0).As<std::string>(), added);
  EXPECT_EQ(Slots(), Packed({added}));
  EXPECT_TRUE(refreshed.preview);
  // Titrage_Temp holds the titling being previewed and must be empty once the dialog has gone.
  EXPECT_EQ(Module1::Titrage_Temp, "");
  EXPECT_EQ(Module1::titrage_edition, -1);

  // Cancelled, or accepted without a text: no row, the slots rewritten all the same.
  AnswerTitleDialog([](Titre_format& d) {
    TypeTitle(d, "Non");
    Press(d, "BevelButton2");
  });
  Window().BevelButton14_Action();
  // Accepting with an empty text adds no row, just like cancelling.
  AnswerTitleDialog([](Titre_format& d) { Press(d, "BevelButton1"); });
  Window().BevelButton14_Action();
  // The answer presses no button, so the dialog ends as if its close box were used; the text was
  // never committed.
  AnswerTitleDialog([](Titre_format& d) { TypeTitle(d, "Fermé par la case"); });  // left open: closed
  Window().BevelButton14_Action();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bonjour"}));
  EXPECT_EQ(Slots(), Packed({added}));
  EXPECT_EQ(Module1::Titrage_Temp, "");
}

// Eleven titles fill every slot, so adding is refused before any dialog opens.
TEST_F(TitlesTest, ElevenTitlesAtMost) {
  std::vector<std::string> titlings;
  for (int i = 0; i < 11; ++i) titlings.push_back(Titling("T" + std::to_string(i)));
  Load(titlings);
  ASSERT_EQ(TitleList().ListCount(), 11);
  // The dialog history length is taken before the command, so an unchanged size proves no dialog
  // was shown.
  const std::size_t shown = DialogScript::History().size();
  const auto refreshed = Watch([&] { Window().BevelButton14_Action(); });
  EXPECT_EQ(DialogScript::History().size(), shown) << "no dialog";
  EXPECT_FALSE(refreshed.preview) << "and no refresh";
  EXPECT_EQ(Slots(), titlings);
}

TEST_F(TitlesTest, EditingATitle) {
  Load({Titling("Un"), Titling("Deux"), Titling("Trois")});
  // Editing acts on the selected row; row 1 maps to slot 1.
  TitleList().SetListIndex(1);
  AnswerTitleDialog([](Titre_format& d) {
    EXPECT_EQ(Module1::titrage_edition, 1) << "the slot under edit is left out of the previews";
    EXPECT_EQ(d.Control<fw::EditField>("EditField1").Text(), "Deux");
    TypeTitle(d, "Zwei");
    Press(d, "BevelButton1");
  });
  auto refreshed = Watch([&] { Window().BevelButton15_Action(); });
  EXPECT_EQ(Module1::titrage_edition, -1);
  EXPECT_EQ(Module1::Titrage_Temp, "");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Un", "Zwei", "Trois"}));
  EXPECT_EQ(Slots(), Packed({Titling("Un"), Titling("Zwei"), Titling("Trois")}));
  EXPECT_TRUE(refreshed.preview);

  // Emptied: the row names what the record holds; the slide draws nothing for it.
  AnswerTitleDialog([](Titre_format& d) {
    TypeTitle(d, "");
    Press(d, "BevelButton1");
  });
  // Double-clicking the list opens the same edit as BevelButton15 on the selected row.
  Window().Listbox4_DoubleClick();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Un", "", "Trois"}));
  // Only the text field is emptied; the rest of the titling stays in the slot.
  EXPECT_EQ(Slots()[1], Titling(""));
  // The next loading of the panel no longer lists it.
  Activate(1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Un", "Trois"}));

  // Cancelled: nothing changes but the rewrite and the preview.
  TitleList().SetListIndex(0);
  AnswerTitleDialog([](Titre_format& d) {
    TypeTitle(d, "Autre");
    Press(d, "BevelButton2");
  });
  // Even a cancelled edit rewrites the slots from the list. The emptied titling is not in the
  // list, so it is dropped and "Trois" moves to slot 1.
  refreshed = Watch([&] { Window().BevelButton15_Action(); });
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Un", "Trois"}));
  EXPECT_EQ(Slots(), Packed({Titling("Un"), Titling("Trois")}));
  EXPECT_TRUE(refreshed.preview);

  // Without a selected title, only the preview.
  TitleList().SetListIndex(-1);
  // With no selection, edit, double-click and delete each only refresh the preview.
  for (auto command :
       {&Window1::BevelButton15_Action, &Window1::Listbox4_DoubleClick, &Window1::BevelButton16_Action}) {
    // Calls the handler through a pointer to member on the panel window.
    refreshed = Watch([&] { (Window().*command)(); });
    EXPECT_TRUE(refreshed.preview);
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Un", "Trois"}));
}

TEST_F(TitlesTest, DeletingPacksTheSlots) {
  Load({Titling("Un"), Titling("Deux"), Titling("Trois")});
  TitleList().SetListIndex(0);
  // Deleting row 0 rewrites the slots from the remaining rows, so each later title moves down one
  // slot.
  const auto refreshed = Watch([&] { Window().BevelButton16_Action(); });
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Deux", "Trois"}));
  EXPECT_EQ(Slots(), Packed({Titling("Deux"), Titling("Trois")}));
  EXPECT_TRUE(refreshed.preview);
  EXPECT_TRUE(refreshed.rows.empty());
}

TEST_F(TitlesTest, SlotsWithoutTextAreDroppedByTheFirstCommand) {
  Load({Titling(""), Titling("Seul")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Seul"}));
  // Cancelling still triggers the rewrite from the list. The list never held the empty-text slot,
  // so "Seul" moves from slot 1 to slot 0.
  AnswerTitleDialog([](Titre_format& d) { Press(d, "BevelButton2"); });
  Window().BevelButton14_Action();
  EXPECT_EQ(Slots(), Packed({Titling("Seul")}));
}

TEST_F(TitlesTest, WithNoActivePhotoOnlyThePreview) {
  List().SetListIndex(0);
  // Checked precondition: no photo is active after selecting row 0 of the photo list.
  ASSERT_EQ(Module1::photo_active, -1);
  // Both records are copied so the test can show the command changed neither.
  const Module1::photo a = Rec(0), b = Rec(1);
  Module1::Titrage = "Bonjour^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";  // something to show
  const auto refreshed = Watch([&] { Window().BevelButton14_Action(); });  // no dialog
  EXPECT_TRUE(refreshed.preview);
  EXPECT_EQ(Rec(0), a);
  EXPECT_EQ(Rec(1), b);
}

TEST_F(TitlesTest, TheTitleShowsOnTheSlide) {
  // Draws the preview once before any title is loaded, so `before` samples the slide without a
  // title.
  Watch([&] { Window().Canvas1_MouseDown(1, 1); });
  const fw::Color before = PreviewAt(0.5, 0.5);
  Load({"MMMM^DejaVu Sans^20^50^50^255^255^0^0^0^0^0"});
  const fw::Picture& pic = Preview().Backdrop();
  int yellow = 0;
  const fw::RGBSurface s = pic.RGBSurface();
  // Counts pixels within 40 of pure yellow, the colour given by fields six to eight of the loaded
  // titling.
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      if (edtest::Near(s.Pixel(x, y), fw::RGB(255, 255, 0), 40)) ++yellow;
  EXPECT_GT(yellow, 50) << "the title is drawn in yellow";
  // The slide centre was not yellow beforehand, so the yellow pixels come from the title.
  EXPECT_FALSE(edtest::Near(before, fw::RGB(255, 255, 0), 40));
}
