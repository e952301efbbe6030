// The title format dialog: its design, the titling it opens on and gives back, its colours and
// sizes, its preview, the close box and Escape, the "^" that can never enter a titling, and the
// placeholder menu of its text field.
#include <map>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "framework/core/FontFamily.h"
#include "framework/core/Text.h"
#include "framework/ui/Fonts.h"
#include "framework/ui/StaticText.h"
#include "framework/ui_test_support.h"
#include "metadata/MetadataFixtures.h"

using edtest::DialogAnswer;
using edtest::DialogScript;
using edtest::EditingTest;

namespace {

class TitleFormatTest : public EditingTest {
 protected:
  // What the dialog gives back for `titling` when `act` is the user.
  std::string Run(const std::string& titling, std::function<void(Titre_format&)> act) {
    // The scripted answer must be queued before Edit opens the modal dialog. Edit returns what the
    // dialog gives back, which is "" on cancel in the tests below.
    AnswerTitleDialog(std::move(act));
    return Titre_format::Edit(titling, -1);
  }
  // BevelButton1 is the button captioned "Fermer".
  static void Close(Titre_format& d) { Press(d, "BevelButton1"); }

  // A JPEG whose metadata holds the maker's name `make` and an orientation.
  std::string TaggedPhoto(const std::string& name, const std::string& make) {
    // Inserts an APP1 Exif segment at byte offset 2, just after the two-byte JPEG start-of-image
    // marker. It carries tag 0x010F (Make) and tag 0x0112 (Orientation) with the value 6.
    const std::string path = Photo(name);
    std::string bytes = testmw::ReadFile(path);
    fixtures::Tiff t(true);
    t.Add(t.e.Ascii(0x010F, make)).Add(t.e.Short(0x0112, {6}));
    bytes.insert(2, fixtures::App1Exif(t.Build()));
    testmw::WriteFile(path, bytes);
    return path;
  }
};

// One line per menu entry: depth, caption and tag.
std::vector<std::string> Describe(const fw::MenuItem& menu, const std::string& indent = "") {
  // Walks the menu depth first and indents each deeper level by two more spaces. A tag is appended
  // in braces only when it holds a string, so entries without a string tag show as a bare caption.
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i) {
    const fw::MenuItemPtr item = menu.Item(i);
    std::string line = indent + item->Text();
    if (item->Tag().Is<std::string>()) line += " {" + item->Tag().As<std::string>() + "}";
    out.push_back(line);
    for (const auto& child : Describe(*item, indent + "  ")) out.push_back(child);
  }
  return out;
}

// Follows "/"-separated captions one level at a time. Within a level the last item with a matching
// caption wins, and it returns nullptr as soon as a part has no match.
fw::MenuItemPtr Find(const fw::MenuItem& menu, const std::string& path) {
  const std::vector<std::string> parts = fw::Split(path, "/");
  const fw::MenuItem* at = &menu;
  fw::MenuItemPtr found;
  for (const std::string& part : parts) {
    found = nullptr;
    for (int i = 0; i < at->Count(); ++i)
      if (at->Item(i)->Text() == part) found = at->Item(i);
    if (!found) return nullptr;
    at = found.get();
  }
  return found;
}

}  // namespace

TEST_F(TitleFormatTest, DesignOfTheDialog) {
  Run("", [](Titre_format& d) {
    EXPECT_EQ(d.Title(), "Titrage général");
    EXPECT_EQ(d.Width(), 638);
    EXPECT_EQ(d.Height(), 261);
    EXPECT_FALSE(d.Resizable());
    // The control count is checked first, so the index loop below cannot run past the dialog's
    // controls.
    ASSERT_EQ(d.ControlCount(), 19);
    const auto& table = Titre_format::Controls();
    ASSERT_EQ(table.size(), 19u);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto& titling = table[i];
      const fw::Control& c = d.ControlAt(static_cast<int>(i));
      // The static Controls() table must list the controls in the dialog's creation order, since
      // the loop pairs them by index.
      EXPECT_EQ(c.Name(), titling.name) << "creation order";
      EXPECT_EQ(c.ClassName(), std::string(mainwindow::KindName(titling.kind))) << titling.name;
      EXPECT_EQ(c.Left(), titling.left) << titling.name;
      EXPECT_EQ(c.Top(), titling.top) << titling.name;
      EXPECT_EQ(c.Width(), titling.width) << titling.name;
      EXPECT_EQ(c.Height(), titling.height) << titling.name;
    }
    const std::map<std::string, std::string> labels = {
        {"StaticText1", "Taille ombre"},   {"StaticText2", "Couleur ombre"}, {"StaticText3", "Pos. verticale"},
        {"StaticText4", "Pos. horizontale"}, {"StaticText5", "Couleur police"}, {"StaticText6", "Taille police"},
        {"StaticText7", "Police"},         {"StaticText8", "Texte"}};
    for (const auto& [name, text] : labels) EXPECT_EQ(d.Control<fw::StaticText>(name).Text(), text);
    EXPECT_EQ(d.Control<fw::BevelButton>("BevelButton1").Caption(), "Fermer");
    EXPECT_EQ(d.Control<fw::BevelButton>("BevelButton2").Caption(), "Annuler");
    auto& sizes = d.Control<fw::ComboBox>("ComboBox1");
    std::vector<std::string> rows;
    for (int i = 0; i < sizes.ListCount(); ++i) rows.push_back(sizes.List(i));
    EXPECT_EQ(rows, (std::vector<std::string>{"6", "8", "9", "10", "11", "12", "18", "20"}));
    EXPECT_FALSE(sizes.AutoComplete());
    // Slider1, which ends up in the twelfth titling field, runs from 0 to 20. Slider2 and Slider3
    // run from 1 to 100, which is why empty positions open as 1.
    const std::vector<std::tuple<const char*, int, int>> ranges = {
        {"Slider1", 0, 20}, {"Slider2", 1, 100}, {"Slider3", 1, 100}};
    for (const auto& [name, lo, hi] : ranges) {
      auto& s = d.Control<fw::Slider>(name);
      EXPECT_EQ(s.Minimum(), lo) << name;
      EXPECT_EQ(s.Maximum(), hi) << name;
      EXPECT_FALSE(s.LiveScroll()) << name;
    }
    auto& fonts = d.Control<fw::PopupMenu>("PopupMenu1");
    // The font popup lists exactly the installed fonts, one row each.
    EXPECT_EQ(fonts.ListCount(), fw::FontCount());
    // The swatches and the buttons take the keyboard, so that Tab reaches them; not the preview.
    for (const char* name : {"BevelButton1", "BevelButton2", "CustomButton1", "CustomButton2"})
      EXPECT_TRUE(d.Control<fw::Control>(name).AcceptFocus()) << name;
    EXPECT_FALSE(d.Control<fw::Canvas>("Canvas1").AcceptFocus());
    EXPECT_TRUE(d.Control<fw::BevelButton>("BevelButton1").Default());
    EXPECT_TRUE(d.Control<fw::BevelButton>("BevelButton2").Cancel());
    // Every event of the table has its handler.
    for (const auto& titling : Titre_format::Controls()) {
      for (auto event : titling.events) {
        fw::Control& c = d.Control<fw::Control>(titling.name);
        bool bound = false;
        switch (event) {
          case mainwindow::Event::KeyDown: bound = static_cast<bool>(c.KeyDown); break;
          case mainwindow::Event::LostFocus: bound = static_cast<bool>(c.LostFocus); break;
          case mainwindow::Event::MouseDown: bound = static_cast<bool>(c.MouseDown); break;
          case mainwindow::Event::ConstructContextualMenu:
            bound = static_cast<bool>(c.ConstructContextualMenu);
            break;
          case mainwindow::Event::ContextualMenuAction: bound = static_cast<bool>(c.ContextualMenuAction); break;
          case mainwindow::Event::ValueChanged:
            bound = static_cast<bool>(d.Control<fw::Slider>(titling.name).ValueChanged);
            break;
          case mainwindow::Event::Action:
            bound = static_cast<bool>(d.Control<fw::BevelButton>(titling.name).Action);
            break;
          case mainwindow::Event::Change:
            bound = titling.kind == mainwindow::Kind::ComboBox
                        ? static_cast<bool>(d.Control<fw::ComboBox>(titling.name).Change)
                        : static_cast<bool>(d.Control<fw::PopupMenu>(titling.name).Change);
            break;
          case mainwindow::Event::TextChange:
            bound = titling.kind == mainwindow::Kind::ComboBox
                        ? static_cast<bool>(d.Control<fw::ComboBox>(titling.name).TextChange)
                        : static_cast<bool>(d.Control<fw::EditField>(titling.name).TextChange);
            break;
          // Any other event kind leaves `bound` false, so an event without a case here fails the
          // test.
          default: break;
        }
        EXPECT_TRUE(bound) << titling.name << " " << mainwindow::EventName(event);
      }
    }
    Close(d);
  });
}

TEST_F(TitleFormatTest, RoundTripOfATitlingWithAnInstalledFont) {
  const std::string titling = "Bonjour^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";
  const std::string back = Run(titling, [&](Titre_format& d) {
    EXPECT_EQ(d.Control<fw::EditField>("EditField1").Text(), "Bonjour");
    EXPECT_EQ(d.Control<fw::PopupMenu>("PopupMenu1").Text(), "DejaVu Sans");
    EXPECT_EQ(d.Control<fw::ComboBox>("ComboBox1").Text(), "10");
    EXPECT_EQ(d.Control<fw::Slider>("Slider2").Value(), 50);
    EXPECT_EQ(d.Control<fw::Slider>("Slider3").Value(), 50);
    EXPECT_EQ(d.Control<fw::Slider>("Slider1").Value(), 0);
    EXPECT_EQ(d.Control<CustomButton>("CustomButton2").buttoncolor, fw::RGB(255, 255, 255));
    EXPECT_EQ(d.Control<CustomButton>("CustomButton1").buttoncolor, fw::RGB(0, 0, 0));
    // Slider2's help tag shows its value with a percent sign, while Slider1 shows a plain number.
    EXPECT_EQ(d.Control<fw::Slider>("Slider2").HelpTag(), "50%");
    EXPECT_EQ(Module1::Titrage_Temp, titling) << "the preview draws the titling under edit";
    Close(d);
  });
  EXPECT_EQ(back, titling);
  EXPECT_EQ(Module1::Titrage_Temp, "");
}

TEST_F(TitleFormatTest, TitlingsAsOpenedAndGivenBack) {
  const std::string first = fw::Font(0);
  // Same lookup as in the panel tests: the installed spelling of Arial when found
  // case-insensitively, otherwise the family that draws it.
  const std::string arial = [] {
    for (int i = 0; i < fw::FontCount(); ++i)
      if (fw::EqualsNoCase(fw::Font(i), "Arial")) return fw::Font(i);
    return fw::DrawnFontFamily("Arial");
  }();
  struct Case {
    std::string in, out;
  };
  // Fields map in order: 4 is Slider3, 5 is Slider2, 6–8 are the text colour, 9–11 are the shadow
  // colour and 12 is Slider1. For example, "0^250^300^-5^abc^…^99" comes back as 1, 100, 255, 0,
  // 0, …, 20.
  const Case cases[] = {
      // Nothing: the first font, size 10, positions at the sliders' minimum, black.
      {"", "^" + first + "^10^1^1^0^0^0^0^0^0^0"},
      // The default title: a font that is not installed opens on the family that draws it.
      {"^Arial^10^50^50^255^255^255^0^0^0^0", "^" + arial + "^10^50^50^255^255^255^0^0^0^0"},
      // Letter case follows the list.
      {"x^dejavu sans^12^5^6^1^2^3^4^5^6^7", "x^DejaVu Sans^12^5^6^1^2^3^4^5^6^7"},
      // A size not in the list is kept; an empty one becomes 10.
      {"x^DejaVu Sans^14^50^50^0^0^0^0^0^0^0", "x^DejaVu Sans^14^50^50^0^0^0^0^0^0^0"},
      {"x^DejaVu Sans^^50^50^0^0^0^0^0^0^0", "x^DejaVu Sans^10^50^50^0^0^0^0^0^0^0"},
      // Orange text, kept as it is.
      {"x^DejaVu Sans^10^50^50^255^128^0^0^0^0^0", "x^DejaVu Sans^10^50^50^255^128^0^0^0^0^0"},
      // Numbers beyond their range take its nearest end; fields that are not numbers read 0.
      {"x^DejaVu Sans^10^0^250^300^-5^abc^9^9^9^99", "x^DejaVu Sans^10^1^100^255^0^0^9^9^9^20"},
      // A short titling: the missing fields read as empty.
      {"court", "court^" + first + "^10^1^1^0^0^0^0^0^0^0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.in, [](Titre_format& d) { Close(d); }), c.out) << c.in;
  }
  // The text-colour swatch shows fields six to eight of the opened titling.
  Run("x^DejaVu Sans^10^50^50^255^128^0^0^0^0^0", [](Titre_format& d) {
    EXPECT_EQ(d.Control<CustomButton>("CustomButton2").buttoncolor, fw::RGB(255, 128, 0));
    Close(d);
  });
}

TEST_F(TitleFormatTest, ChangesAndTheWaysOfClosing) {
  const std::string titling = "Un^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";
  // Text typed and "Fermer" at once, without leaving the field.
  EXPECT_EQ(Run(titling, [](Titre_format& d) {
              TypeTitle(d, "Deux");
              d.Control<fw::Slider>("Slider3").SetValue(20);
              d.Control<fw::Slider>("Slider2").SetValue(80);
              d.Control<fw::Slider>("Slider1").SetValue(3);
              EXPECT_EQ(d.Control<fw::Slider>("Slider1").HelpTag(), "3");
              EXPECT_EQ(d.Control<fw::Slider>("Slider2").HelpTag(), "80%");
              Close(d);
            }),
            "Deux^DejaVu Sans^10^20^80^255^255^255^0^0^0^3");
  // "Annuler" after changes that the preview already showed.
  EXPECT_EQ(Run(titling, [](Titre_format& d) {
              TypeTitle(d, "Trois");
              // Losing focus commits the text into the preview titling. NthField counts from 1, so
              // field 1 is the text.
              d.EditField1_LostFocus();
              EXPECT_EQ(fw::NthField(Module1::Titrage_Temp, "^", 1), "Trois");
              Press(d, "BevelButton2");
            }),
            "");
  // The close box takes the titling that the preview last showed: committed changes count,
  // text still being typed in a field that was not left does not.
  EXPECT_EQ(Run(titling, [](Titre_format& d) {
              d.Control<fw::Slider>("Slider1").SetValue(9);
              TypeTitle(d, "Quatre");
              d.Close();
            }),
            "Un^DejaVu Sans^10^50^50^255^255^255^0^0^0^9");
  EXPECT_EQ(Run(titling, [](Titre_format& d) { d.Close(); }), titling) << "closed at once: as opened";
  // Escape is "Annuler", wherever the focus is.
  for (const char* focus : {"EditField1", "ComboBox1", ""}) {
    EXPECT_EQ(Run(titling, [focus](Titre_format& d) {
                d.Control<fw::Slider>("Slider1").SetValue(9);
                if (*focus) d.Control<fw::Control>(focus).SetFocus();
                else d.SetFocus();
                // TypeKey returns true when the dialog handled the key.
                EXPECT_TRUE(d.TypeKey("\x1b")) << focus;
                EXPECT_TRUE(d.IsClosed()) << focus;
              }),
              "")
        << focus;
  }
  // The text field's focus lost while the dialog goes does not bring a titling back.
  EXPECT_EQ(Run(titling, [](Titre_format& d) {
              Press(d, "BevelButton2");
              d.EditField1_LostFocus();
              d.ComboBox1_LostFocus();
            }),
            "");
  EXPECT_EQ(Module1::titrage_edition, -1);
}

namespace {

using uitest::Focused;

// Sends one key per char of the string, in order.
void Type(Titre_format& d, const std::string& text) {
  for (char c : text) d.TypeKey(std::string(1, c));
}

}  // namespace

// A title made with the keyboard alone: Tab goes through every control in reading order (the
// swatches and both buttons too), Space opens a swatch's colour or presses a button, Return
// presses the button it is on and is "Fermer" anywhere else.
TEST_F(TitleFormatTest, ATitleMadeWithTheKeyboardAlone) {
  const std::string font = fw::Font(0);
  // The dialog opens on the first installed font, so the popup needs no change for the expected
  // font.
  const std::string back = Run("^" + font + "^10^50^50^255^255^255^0^0^0^0", [](Titre_format& d) {
    d.Activate();
    // Ten Tabs from EditField1 visit every control once and wrap back to it, which gives eleven
    // names.
    EXPECT_EQ(uitest::TabThrough(d, 10), (std::vector<std::string>{"EditField1", "PopupMenu1", "ComboBox1", "CustomButton2", "Slider3",
                                                 "Slider2", "CustomButton1", "Slider1", "BevelButton1", "BevelButton2",
                                                 "EditField1"}));
    Type(d, "Bonjour");
    // Two Tabs move from EditField1 past PopupMenu1 to ComboBox1.
    d.TypeKey("\t");
    d.TypeKey("\t");
    ASSERT_EQ(Focused(d), "ComboBox1");
    Type(d, "14");  // Tab selected the size: typing replaces it
    d.TypeKey("\t");
    // The colour answer is queued before Space, because the colour prompt opens during that key
    // press.
    DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(255, 0, 0)));
    EXPECT_TRUE(d.TypeKey(" ")) << "Space opens the text colour";
    d.TypeKey("\t");
    d.TypeKey("\x1d");  // one step right: 51 %
    // Two Tabs go from Slider3 past Slider2 to the shadow swatch.
    d.TypeKey("\t");
    d.TypeKey("\t");
    ASSERT_EQ(Focused(d), "CustomButton1");
    DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(0, 0, 255)));
    d.TypeKey(" ");
    d.TypeKey("\t");
    // Two steps right move Slider1 from 0 to 2.
    d.TypeKey("\x1d");
    d.TypeKey("\x1d");  // a shadow of 2
    EXPECT_TRUE(d.TypeKey("\r"));
    EXPECT_TRUE(d.IsClosed()) << "Return is Fermer";
  });
  // Traced: text "Bonjour", size 14, Slider3 at 51, Slider2 untouched at 50, red text, blue shadow
  // and shadow size 2.
  EXPECT_EQ(back, "Bonjour^" + font + "^14^51^50^255^0^0^0^0^255^2");
  // Exactly three prompts, the title dialog and two colour choices, confirm that no key opened
  // anything else.
  EXPECT_EQ(DialogScript::History().size(), 3u) << "the dialog and the two colours, nothing else";

  // Return where the focus is: in the text field still being typed, in the size field, on a
  // slider, on a swatch ("Fermer" for all); on "Annuler", Return or Space presses "Annuler".
  const std::string titling = "Un^" + font + "^10^50^50^255^255^255^0^0^0^0";
  struct Case {
    const char* focus;
    const char* typed;
    const char* key;
    std::string expected;
  };
  // Each case focuses one control, optionally replaces its text, then sends one key. "Annuler" and
  // Escape give back "", and every other case gives a titling.
  const Case cases[] = {
      {"EditField1", "Deux", "\r", "Deux^" + font + "^10^50^50^255^255^255^0^0^0^0"},
      {"ComboBox1", "16", "\r", "Un^" + font + "^16^50^50^255^255^255^0^0^0^0"},
      {"Slider2", "", "\r", titling},
      {"CustomButton1", "", "\r", titling},
      {"BevelButton2", "", "\r", ""},
      {"BevelButton2", "", " ", ""},
      {"BevelButton1", "", "\r", titling},
      {"BevelButton1", "", " ", titling},
      {"PopupMenu1", "", "\x1b", ""},
  };
  for (const Case& c : cases) {
    // Labels failures with the focused control and the key, since the cases share one loop.
    SCOPED_TRACE(std::string(c.focus) + " " + c.key);
    EXPECT_EQ(Run(titling,
                  [&c](Titre_format& d) {
                    d.Activate();
                    d.Control<fw::Control>(c.focus).SetFocus();
                    ASSERT_EQ(Focused(d), c.focus);
                    if (*c.typed) {
                      // The keys sent before typing leave only the typed text in the field, as the
                      // expected results show: "Deux" replaces "Un" and "16" replaces "10".
                      d.TypeKey("\x01");
                      for (int i = 0; i < 4; ++i) d.TypeKey("\x7f");
                      Type(d, c.typed);
                    }
                    d.TypeKey(c.key);
                    EXPECT_TRUE(d.IsClosed());
                  }),
              c.expected);
  }
}

TEST_F(TitleFormatTest, ColoursAndSizes) {
  const std::string titling = "Un^DejaVu Sans^10^50^50^255^255^255^0^0^0^0";
  std::vector<std::string> prompts;
  const std::string back = Run(titling, [&](Titre_format& d) {
    // The three answers are consumed in order by the next three colour prompts: a text colour, a
    // cancelled text colour, then a shadow colour.
    DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(200, 100, 50)));
    DialogScript::Queue(DialogAnswer::Cancel());
    DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(1, 2, 3)));
    // The swatch mouse-down handler returns false whether the colour is chosen or cancelled.
    EXPECT_FALSE(d.CustomButton2_MouseDown(3, 3));
    EXPECT_EQ(fw::NthField(Module1::Titrage_Temp, "^", 6), "200") << "shown at once";
    // Cancelling keeps the colour chosen before, 200/100/50, rather than the opened white.
    EXPECT_FALSE(d.CustomButton2_MouseDown(3, 3));  // cancelled
    EXPECT_EQ(d.Control<CustomButton>("CustomButton2").buttoncolor, fw::RGB(200, 100, 50));
    EXPECT_FALSE(d.CustomButton1_MouseDown(3, 3));
    auto& size = d.Control<fw::ComboBox>("ComboBox1");
    // Row 6 of {"6","8","9","10","11","12","18","20"} is "18", and field 3 of the preview titling
    // follows it at once.
    size.SetListIndex(6);  // "18" picked from the list: shown at once
    EXPECT_EQ(fw::NthField(Module1::Titrage_Temp, "^", 3), "18");
    // A "^" in the size text is dropped, so "2^4" becomes 24.
    size.SetText("2^4");
    EXPECT_EQ(size.Text(), "24") << "a size can never shift the fields";
    EXPECT_FALSE(d.ComboBox1_KeyDown("\r"));
    Close(d);
  });
  // Traced: size 24 from the edited text, text colour 200/100/50 from the first pick, and shadow
  // colour 1/2/3 from the third answer.
  EXPECT_EQ(back, "Un^DejaVu Sans^24^50^50^200^100^50^1^2^3^0");
  // Keeps only the colour prompts from the dialog history, in the order they were shown.
  for (const auto& r : DialogScript::History())
    if (r.kind == "color") prompts.push_back(r.text);
  EXPECT_EQ(prompts, (std::vector<std::string>{"Choisir la couleur du texte", "Choisir la couleur du texte",
                                               "Choisir la couleur de l'ombre"}));
}

TEST_F(TitleFormatTest, ACaretIsNeverTyped) {
  Run("", [](Titre_format& d) {
    auto& text = d.Control<fw::EditField>("EditField1");
    text.SetText("Été");
    // The caret is placed after "Ét"; positions count characters, so "É" counts as one.
    text.SetSelStart(2);
    text.SetSelText("^");  // typed after "Ét"
    EXPECT_EQ(text.Text(), "Été");
    EXPECT_EQ(text.SelStart(), 2) << "the caret stays where the character was typed";
    // The pasted "a^b^" loses both carets, inserting "ab" at position 2 and leaving the caret at
    // 4.
    text.SetSelText("a^b^");  // pasted
    EXPECT_EQ(text.Text(), "Étabé");
    EXPECT_EQ(text.SelStart(), 4);
    EXPECT_FALSE(d.EditField1_KeyDown("\r"));
    Close(d);
  });
}

TEST_F(TitleFormatTest, ThePreviewShowsTheActivePhotoElseTheFirstElseAnEmptyFrame) {
  // No photo at all: a black frame with the title.
  Run("^DejaVu Sans^20^50^50^255^255^255^0^0^0^0", [](Titre_format& d) {
    TypeTitle(d, "MMMM");
    EXPECT_FALSE(d.Canvas1_MouseDown(1, 1));
    const fw::Picture& pic = d.Control<fw::Canvas>("Canvas1").Backdrop();
    ASSERT_FALSE(pic.IsNull());
    // With no photo, the preview is a 270×194 frame.
    EXPECT_EQ(pic.Width(), 270);
    EXPECT_EQ(pic.Height(), 194);
    const fw::RGBSurface s = pic.RGBSurface();
    int white = 0, black = 0;
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) {
        if (edtest::Near(s.Pixel(x, y), fw::RGB(255, 255, 255), 30)) ++white;
        // Only exactly black pixels are counted, so more than half of the 270×194 pixels must be
        // pure black.
        if (s.Pixel(x, y) == 0) ++black;
      }
    EXPECT_GT(white, 50) << "the title";
    EXPECT_GT(black, 270 * 194 / 2) << "on black";
    Close(d);
  });
  // Photos but none active: the first one.
  List().SetListIndex(-1);
  // Two entries with no file are added, each with a solid colour; the centre sample tells which
  // one the preview used.
  Module1::add_picture(List(), "", fw::RGB(0, 200, 0));
  Module1::add_picture(List(), "", fw::RGB(200, 0, 0));
  auto centre = [](Titre_format& d) {
    const fw::Picture& pic = d.Control<fw::Canvas>("Canvas1").Backdrop();
    return pic.RGBSurface().Pixel(pic.Width() / 2, pic.Height() / 2);
  };
  Run("", [&](Titre_format& d) {
    EXPECT_TRUE(edtest::Near(centre(d), fw::RGB(0, 200, 0)));
    Close(d);
  });
  // Activating index 1 switches the preview to the red entry even though the green one is first.
  Activate(1);
  Run("", [&](Titre_format& d) {
    EXPECT_TRUE(edtest::Near(centre(d), fw::RGB(200, 0, 0)));
    Close(d);
  });
}

TEST_F(TitleFormatTest, PlaceholderMenuWithAnEmptyList) {
  Run("", [](Titre_format& d) {
    // The handler fills this root menu rather than creating its own.
    fw::MenuItemPtr root = fw::MenuItem::New("ContextualMenu");
    EXPECT_FALSE(d.EditField1_ConstructContextualMenu(*root, 5, 5)) << "the layer shows the menu";
    EXPECT_EQ(Describe(*root), (std::vector<std::string>{
                                   "Horodatage",
                                   "  Année {%A}",
                                   "  Mois {%M}",
                                   "  Jour {%J}",
                                   "  Heure {%H}",
                                   "  Minute {%N}",
                                   "General",
                                   "  Nom du fichier {%S}",
                                   "  Nom complet {%F}",
                                   "  Nom complet shell {%P}",
                                   "  Evenement {%E}",
                                   "  Lieu {%L}",
                                   "Ré-initialiser {REINIT}",
                               }));
    auto& text = d.Control<fw::EditField>("EditField1");
    text.SetText("Le ");
    text.SetSelStart(3);
    // An entry's string tag is inserted at the caret: "Le " with the caret at 3 becomes "Le %A".
    EXPECT_TRUE(d.EditField1_ContextualMenuAction(*Find(*root, "Horodatage/Année")));
    EXPECT_EQ(text.Text(), "Le %A");
    text.SetText("Vu à Paris");
    // The selection covers "Paris", which starts at character 5 because "à" counts as one, so it
    // is replaced by "%L".
    text.SetSelStart(5);
    text.SetSelLength(5);
    EXPECT_TRUE(d.EditField1_ContextualMenuAction(*Find(*root, "General/Lieu")));
    EXPECT_EQ(text.Text(), "Vu à %L");
    text.SetSelStart(2);
    text.SetSelLength(3);
    // Reset clears the whole text whatever the selection is, and puts the caret at 0.
    EXPECT_TRUE(d.EditField1_ContextualMenuAction(*Find(*root, "Ré-initialiser")));
    EXPECT_EQ(text.Text(), "");
    EXPECT_EQ(text.SelStart(), 0);
    Close(d);
  });
}

TEST_F(TitleFormatTest, PlaceholderMenuWithTheFirstPhotosMetadata) {
  List().SetListIndex(-1);
  // The maker's name is set to "REINIT", the same string as the reset entry's tag, to show that
  // metadata values are inserted as text.
  Module1::add_picture(List(), TaggedPhoto("tagged.jpg", "REINIT"), 0);
  AddPhotos({"plain.jpg"});
  Activate(1);  // the metadata offered are the first photo's, whichever is active
  const std::string back = Run("", [](Titre_format& d) {
    fw::MenuItemPtr root = fw::MenuItem::New("ContextualMenu");
    d.EditField1_ConstructContextualMenu(*root, 5, 5);
    // With metadata, the two Exif menus sit between the fixed groups and the reset entry, making
    // five top-level entries.
    ASSERT_EQ(root->Count(), 5);
    EXPECT_EQ(root->Item(2)->Text(), "Exif");
    EXPECT_EQ(root->Item(3)->Text(), "Exif (Valeur)");
    EXPECT_EQ(root->Item(4)->Text(), "Ré-initialiser");
    const fw::MenuItem& names = *root->Item(2);
    const fw::MenuItem& values = *root->Item(3);
    // The name and value menus run in parallel, so one index gives the key and its value.
    ASSERT_EQ(names.Count(), values.Count());
    ASSERT_GE(names.Count(), 2);
    // The maker's name is a value "REINIT": chosen, it inserts that text and resets nothing.
    int make = -1;
    for (int i = 0; i < values.Count(); ++i)
      if (values.Item(i)->Tag().As<std::string>() == "REINIT") make = i;
    ASSERT_GE(make, 0);
    const std::string key = names.Item(make)->Text();
    // A name entry's tag is its key wrapped in braces.
    EXPECT_EQ(names.Item(make)->Tag().As<std::string>(), "{" + key + "}");
    auto& text = d.Control<fw::EditField>("EditField1");
    text.SetText("Par ");
    text.SetSelStart(4);
    d.EditField1_ContextualMenuAction(*values.Item(make));
    EXPECT_EQ(text.Text(), "Par REINIT");
    d.EditField1_ContextualMenuAction(*names.Item(make));
    EXPECT_EQ(text.Text(), "Par REINIT{" + key + "}");
    Close(d);
  });
  // Only the first ten characters are compared, because the rest is the Exif key, whose text
  // depends on the metadata reader.
  EXPECT_EQ(fw::NthField(back, "^", 1).substr(0, 10), "Par REINIT");
}

TEST_F(TitleFormatTest, TheDefaultTitle) {
  auto& field = Field("EditField8");
  // The default titling starts with an empty text field.
  EXPECT_EQ(Module1::Titrage, "^Arial^10^50^50^255^255^255^0^0^0^0");
  // Typed and committed: the text replaces the first field only, and shows at once.
  field.SetText("Vacances^2024");
  EXPECT_EQ(field.Text(), "Vacances2024") << "a \"^\" is dropped as it is typed";
  auto refreshed = Watch([&] { Window().EditField8_LostFocus(); });
  // Committing replaces only the first field; the other eleven fields are untouched.
  EXPECT_EQ(Module1::Titrage, "Vacances2024^Arial^10^50^50^255^255^255^0^0^0^0");
  EXPECT_TRUE(refreshed.preview);
  // Return in the default-title field returns false.
  EXPECT_FALSE(Window().EditField8_KeyDown("\r"));
  field.SetText("");
  Window().EditField8_LostFocus();
  EXPECT_EQ(Module1::Titrage, "^Arial^10^50^50^255^255^255^0^0^0^0");

  // The dialog on the whole titling: accepted, then cancelled.
  AnswerTitleDialog([](Titre_format& d) {
    EXPECT_EQ(Module1::titrage_edition, -1);
    TypeTitle(d, "Été");
    auto& fonts = d.Control<fw::PopupMenu>("PopupMenu1");
    // get_index locates the popup row whose text is "DejaVu Serif".
    fonts.SetListIndex(Module1::get_index(fonts, "DejaVu Serif"));
    Press(d, "BevelButton1");
  });
  // BevelButton13 opens the dialog on the whole default titling, with no slot under edit.
  refreshed = Watch([&] { Window().BevelButton13_Action(); });
  EXPECT_EQ(Module1::Titrage, "Été^DejaVu Serif^10^50^50^255^255^255^0^0^0^0");
  EXPECT_EQ(field.Text(), "Été");
  EXPECT_TRUE(refreshed.preview);
  EXPECT_EQ(Module1::Titrage_Temp, "");

  // Text typed but not committed before the dialog opens.
  field.SetText("perdu ?");
  AnswerTitleDialog([](Titre_format& d) { Press(d, "BevelButton2"); });
  Window().BevelButton13_Action();
  EXPECT_EQ(Module1::Titrage, "Été^DejaVu Serif^10^50^50^255^255^255^0^0^0^0");
  EXPECT_EQ(field.Text(), "Été") << "a cancel shows the titling's text again";

  // After "Nouveau" the titling is empty: a typed text is the whole titling.
  Module1::Titrage = "";
  field.SetText("Seul");
  Window().EditField8_LostFocus();
  EXPECT_EQ(Module1::Titrage, "Seul");
}
