// A main window with the program's menu commands, photo files made on demand, and the project
// commands run as the user runs them (the file dialogs answered by the test).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/XmlDocument.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/DialogScript.h"
#include "movie/MovieFixtures.h"
#include "persist/Project.h"
#include "photolist/PhotoListFixture.h"

namespace prjtest {

class ProjectTest : public pltest::PhotoListTest {
 protected:
  // Fichier > Sauver into `path`.
  void Save(const std::string& path) {
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(path));
    EXPECT_TRUE(TheApp().FichierSauver_Action());
  }
  // Fichier > Ouvrir of `path`.
  void Open(const std::string& path) {
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(path));
    EXPECT_TRUE(TheApp().FichierOuvrir_Action());
  }
  // Fichier > Ouvrir of `path`, expecting one message; returns its text.
  std::string OpenWithMessage(const std::string& path) {
    const std::size_t before = fw::DialogScript::History().size();
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(path));
    fw::DialogScript::Queue(fw::DialogAnswer::Ok());
    EXPECT_TRUE(TheApp().FichierOuvrir_Action());
    const auto& history = fw::DialogScript::History();
    EXPECT_EQ(history.size(), before + 2);
    if (history.size() != before + 2 || history.back().kind != "message") return "";
    return history.back().text;
  }
  void New() { EXPECT_TRUE(TheApp().FichierNouveau_Action()); }

  fw::ListBox& Music() { return C<fw::ListBox>("Listbox3"); }
  fw::ComboBox& Combo(const std::string& name) { return C<fw::ComboBox>(name); }
  std::string File(const std::string& name) const { return Root() + "/" + name; }

  void AddMusic(const std::string& path) { mvt::AddMusicRow(Music(), path); }
  std::vector<std::string> MusicTexts() { return mvt::MusicRowTexts(Music()); }
  std::vector<std::string> MusicPaths() { return mvt::MusicRowPaths(Music()); }
  static std::vector<std::string> Rows(const fw::ComboBox& combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo.ListCount(); ++i) out.push_back(combo.List(i));
    return out;
  }
  // A colour slide appended at the end.
  void AddColourSlide(fw::Color colour) {
    List().SetListIndex(-1);
    ASSERT_GE(PhotoList::AddPicture(List(), "", colour), 0);
  }
};

}  // namespace prjtest
