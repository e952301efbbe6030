// The photo list's contextual menu: its entries (the menu bar's own items and the batch
// entries), what choosing them does, and that the menu bar stays whole.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>

#include <string>
#include <vector>

#include "PhotoListFixture.h"
#include "editing/BatchDialogs.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PushButton.h"
#include "framework/ui_test_support.h"

using fw::DialogAnswer;
using fw::DialogScript;
using pltest::PhotoListTest;

namespace {

// One line per entry: depth, caption, and the item name or tag.
std::vector<std::string> Describe(const fw::MenuItem& menu, const std::string& indent = "") {
  // Builds one line per entry, depth first, with each child indented two spaces more than its
  // parent.
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i) {
    const fw::MenuItemPtr item = menu.Item(i);
    std::string line = indent + item->Text();
    if (!item->Name().empty()) line += " [" + item->Name() + "]";
    // A tag is written only when it holds a string, so tags of other types leave no trace in the
    // line.
    if (item->Tag().Is<std::string>()) line += " {" + item->Tag().As<std::string>() + "}";
    out.push_back(line);
    for (const auto& child : Describe(*item, indent + "  ")) out.push_back(child);
  }
  return out;
}

// Each call makes a fresh root and fills it, asking for the menu at (5, 500), and expects the
// construction call to return false.
fw::MenuItemPtr Build(Window1& w) {
  fw::MenuItemPtr root = fw::MenuItem::New("ContextualMenu");
  EXPECT_FALSE(w.Listbox1_ConstructContextualMenu(*root, 5, 500));
  return root;
}

}  // namespace

TEST_F(PhotoListTest, ContextualMenuEntries) {
  // A snapshot of the menu bar, to show later that building and dropping the contextual menu
  // leaves the bar unchanged.
  const std::vector<std::string> barBefore = Describe(MenuBar1::instance());
  fw::MenuItemPtr root = Build(Window());
  EXPECT_EQ(Describe(*root), (std::vector<std::string>{
                                 "Supprimer [EditionSupprimer]",
                                 "Tout supprimer [EditionToutsupprimer]",
                                 "-",
                                 "Tout sélectionner [EditionToutselectionner]",
                                 "Tout désélectionner [EditionToutdeselectionner]",
                                 "Inverser Sélection [EditionInverserSélection]",
                                 "-",
                                 "Modifier sélection",
                                 "  Durée image {MODIFY_TIME}",
                                 "  Transition {MODIFY_TRANSITION}",
                                 "  Durée transition {MODIFY_TIMETRANSITION}",
                                 "  Evenement {MODIFY_EVENEMENT}",
                                 "  Lieu {MODIFY_LIEU}",
                                 "Position",
                                 "  En premier [EditionEnpremier]",
                                 "  Descendre [EditionDescendre]",
                                 "  Monter [EditionMonter]",
                                 "  En dernier [EditionEndernier]",
                                 "Insérer",
                                 "  Fichier [ImportationFichier]",
                                 "  Dossier [ImportationDossier]",
                                 "  Automatique [ImportationAutomatique]",
                                 "  Fond de couleur [InsérerFonddecouleur]",
                                 "Trier",
                                 "  Nom [TrierNom]",
                                 "  Evénement [TrierEvénement]",
                                 "  Lieu [TrierLieu]",
                                 "  Date création [TrierDatecréation]",
                                 "  Sélectionné [TrierSélectionné]",
                                 "-",
                                 "Couper [EditionCouper]",
                                 "Copier [EditionCopie]",
                                 "Coller [EditionColler]",
                             }));
  // Fifteen top-level entries: eleven items or submenus and four separators.
  EXPECT_EQ(root->Count(), 15);
  // The very items of the menu bar, which keeps them all.
  for (const char* name : {"EditionSupprimer", "EditionColler", "TrierNom", "ImportationFichier"})
    EXPECT_EQ(root->FindItem(name), MenuBar1::instance().FindItem(name)) << name;
  EXPECT_EQ(Describe(MenuBar1::instance()), barBefore);
  // The same menu at every request, whatever the list holds.
  AddPhotos({"a.jpg"});
  // Building again after a photo is added gives the same description.
  EXPECT_EQ(Describe(*Build(Window())), Describe(*root));
  // The menu goes; the menu bar keeps every item.
  root.reset();
  EXPECT_EQ(Describe(MenuBar1::instance()), barBefore);
  EXPECT_TRUE(MenuBar1::instance().FindItem("EditionSupprimer"));
}

TEST_F(PhotoListTest, ContextualMenuBarItemsRunTheirCommands) {
  AddPhotos({"a", "b", "c"});
  List().SetListIndex(1);
  const fw::MenuItemPtr root = Build(Window());
  fw::MenuItemPtr supprimer = root->FindItem("EditionSupprimer");
  ASSERT_TRUE(supprimer);
  // For a menu-bar item the handler returns false and deletes nothing; the deletion happens only
  // when the item itself is chosen.
  EXPECT_FALSE(Window().Listbox1_ContextualMenuAction(*supprimer)) << "left to the item's own command";
  EXPECT_EQ(List().ListCount(), 3);
  supprimer->Choose();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
  // Sorting by name the first time is descending, which gives c before a.
  root->FindItem("TrierNom")->Choose();
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a"}));
}

TEST_F(PhotoListTest, ContextualBatchEntryActsOnTheTickedRowsOnly) {
  AddPhotos({"0", "1", "2", "3"});
  for (int r = 0; r < 4; ++r) List().SetCellCheck(r, 0, r == 1 || r == 3);
  List().SetListIndex(2);
  const fw::MenuItemPtr root = Build(Window());
  // Entry 7 is the "Modifier sélection" submenu, and its first child is the duration entry.
  const fw::MenuItemPtr duration = root->Item(7)->Item(0);
  ASSERT_TRUE(duration);
  ASSERT_EQ(duration->Text(), "Durée image");

  // The scripted dialog types 80 and confirms with PushButton1.
  DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) {
    EXPECT_EQ(w.Title(), "Durée image");
    w.Control<fw::EditField>("EditField1").SetText("80");
    w.Control<fw::PushButton>("PushButton1").Push();
  }));
  EXPECT_FALSE(Window().Listbox1_ContextualMenuAction(*duration));
  std::vector<int> durations;
  for (int r = 0; r < 4; ++r) durations.push_back(Rec(r).duration);
  // Only the ticked rows 1 and 3 get 80; rows 0 and 2 keep 100, even though row 2 was the selected
  // row.
  EXPECT_EQ(durations, (std::vector<int>{100, 80, 100, 80}));

  // "Annuler" in each dialog changes nothing.
  std::vector<std::string> images;
  for (int r = 0; r < 4; ++r) images.push_back(Rec(r).StringValue(true));
  for (int k = 0; k < 5; ++k) {
    // Each of the five entries of the submenu opens its dialog, which is cancelled with
    // PushButton2.
    DialogScript::Queue(DialogAnswer::InWindow([](fw::Window& w) { w.Control<fw::PushButton>("PushButton2").Push(); }));
    Window().Listbox1_ContextualMenuAction(*root->Item(7)->Item(k));
  }
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Rec(r).StringValue(true), images[static_cast<std::size_t>(r)]);
  const auto& h = DialogScript::History();
  // Six dialogs: the confirmed duration dialog and the five cancelled ones, in the order of the
  // submenu.
  ASSERT_EQ(h.size(), 6u);
  const char* titles[] = {"Durée image", "Durée image", "Transition", "Durée transition", "Evenement", "Lieu"};
  for (std::size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(h[i].kind, "window");
    EXPECT_EQ(h[i].text, titles[i]);
  }
  // An entry without a tag opens nothing.
  Window().Listbox1_ContextualMenuAction(*root->Item(7));
  EXPECT_EQ(DialogScript::History().size(), 6u);
}

TEST_F(PhotoListTest, SecondaryClickActsOnTheRowUnderThePointer) {
  AddPhotos({"a", "b"});
  List().SetListIndex(0);
  // Mouse and context-menu events go to the scroll area's viewport and not to the list widget
  // itself.
  QWidget* viewport = static_cast<QAbstractScrollArea*>(List().Widget())->viewport();
  const int h = List().RowHeight();
  ASSERT_GT(viewport->height(), 2 * h) << "both rows in view";
  // The middle of the second row: for a row height of 64, y = 64 + 32 = 96.
  const QPoint onB(viewport->width() / 2, h + h / 2);
  // The right press is sent first, so the row under the pointer becomes the one the menu acts on.
  uitest::Press(viewport, onB, Qt::RightButton);
  // The menu choice is queued before the event, because the scripted answer is read while the menu
  // is open.
  DialogScript::Queue(DialogAnswer::ChooseMenu("Supprimer"));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, onB, viewport->mapToGlobal(onB));
  QApplication::sendEvent(viewport, &menu);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a"})) << "the row clicked goes, not the one selected before";
}
