// The folder chooser with its own title, prompt, button and start folder.

#include <gtest/gtest.h>

#include "framework/ui/Dialogs.h"

using namespace fw;

// Answers are taken in queue order: the first call gets the path and the second the cancel, an
// empty optional. History records each call in order, with its prompt as text.
TEST(UiDialogs, FolderChooserWithItsOwnTitleAndButtonIsScriptedByItsPrompt) {
  DialogScript::Queue(DialogAnswer::ChoosePath("/tmp/photos"));
  DialogScript::Queue(DialogAnswer::Cancel());
  auto folder = Dialogs::SelectFolder("Sélectionner le dossier", "Choisir un emplacement", "Importer", "/nowhere");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->AbsolutePath(), "/tmp/photos");
  EXPECT_FALSE(Dialogs::SelectFolder("Encore", "Titre", "Importer", "/tmp").has_value());
  const auto& h = DialogScript::History();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].kind, "folder");
  EXPECT_EQ(h[0].text, "Sélectionner le dossier");
}
