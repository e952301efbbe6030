// Unsaved work: Nouveau, Ouvrir and closing the main window ask before they discard a project
// whose photo rows, photo settings or music rows changed since it was opened, saved or started;
// an untouched project asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/ui/CheckBox.h"
#include "framework/ui/EditField.h"
#include "framework/ui/Slider.h"
#include "movie/Fitting.h"
#include "persist/ProjectFixture.h"

namespace {

using fw::DialogAnswer;
using fw::DialogButton;
using fw::DialogScript;

constexpr const char* kAskNew = "Le projet a été modifié. Voulez-vous l'enregistrer avant de commencer un nouveau projet ?";
constexpr const char* kAskOpen = "Le projet a été modifié. Voulez-vous l'enregistrer avant d'ouvrir un autre projet ?";
constexpr const char* kAskQuit = "Le projet a été modifié. Voulez-vous l'enregistrer avant de quitter ?";

class UnsavedWorkTest : public prjtest::ProjectTest {
 protected:
  // Three photos and a piece of music, saved: the project as a user finds it after a save.
  void SavedProject() {
    AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
    AddMusic(Root() + "/un.mp3");
    Save(File("projet.xml"));
    ASSERT_FALSE(persist::ProjectChanged());
    DialogScript::Reset();
  }
  // Nouveau, not saving what changed; the dialogs shown so far are forgotten.
  void Discard() {
    if (persist::ProjectChanged()) DialogScript::Queue(DialogAnswer::Press(DialogButton::Alternate));
    New();
    DialogScript::Reset();
  }
  // The kinds and texts of the dialogs shown so far.
  static std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const auto& r : DialogScript::History()) out.push_back(r.kind + ": " + r.text);
    return out;
  }
  static std::string Question(const char* text) { return std::string("question: ") + text; }
};

// Every way the user changes what a project file keeps makes Nouveau ask; what no project file
// keeps (tick marks, the selection, the row size), and a change undone, asks nothing.
TEST_F(UnsavedWorkTest, WhatCountsAsAChange) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const Case cases[] = {
      {"a photo imported", [this] { AddPhotos({"d.jpg"}); }, true},
      {"a colour slide inserted",
       [this] {
         DialogScript::Queue(DialogAnswer::ChooseColor(fw::RGB(10, 200, 30)));
         TheApp().InsererFonddecouleur_Action();
       },
       true},
      {"a photo deleted",
       [this] {
         List().SetListIndex(1);
         TheApp().EditionSupprimer_Action();
       },
       true},
      {"a photo cut",
       [this] {
         List().SetListIndex(0);
         TheApp().EditionCouper_Action();
       },
       true},
      {"a photo copied and pasted",
       [this] {
         List().SetListIndex(0);
         TheApp().EditionCopie_Action();
         TheApp().EditionColler_Action();
       },
       true},
      {"a photo moved down",
       [this] {
         List().SetListIndex(0);
         TheApp().EditionDescendre_Action();
       },
       true},
      {"the list sorted by name",
       [this] {
         // Each sort goes the other way from the last one: the second gives "c.jpg" first.
         TheApp().TrierNom_Action();
         if (Names().front() == "a.jpg") TheApp().TrierNom_Action();
       },
       true},
      {"a slider of the settings panel",
       [this] {
         Activate(1);
         C<fw::Slider>("Slider6").SetValue(C<fw::Slider>("Slider6").Value() + 20);
       },
       true},
      {"a duration typed in the settings panel",
       [this] {
         Activate(2);
         Field("EditField1").SetText("00:00:09:00");
         Window().EditField1_LostFocus();
       },
       true},
      {"greyscale ticked in the settings panel",
       [this] {
         Activate(0);
         C<fw::CheckBox>("CheckBox1").SetValue(!C<fw::CheckBox>("CheckBox1").Value());
       },
       true},
      {"the slideshow fitted to a duration", [] { Module1::Adjust2Time(1000); }, true},
      {"a piece of music added", [this] { AddMusic(Root() + "/deux.mp3"); }, true},
      {"the music removed", [this] { Music().RemoveRow(0); }, true},

      {"every tick mark taken off", [this] { TheApp().EditionToutdeselectionner_Action(); }, false},
      {"the tick marks inverted", [this] { TheApp().EditionInverserSelection_Action(); }, false},
      {"a row selected and loaded into the panel", [this] { Activate(2); }, false},
      {"larger rows", [this] { TheApp().AffichageGrand_Action(); }, false},
      {"a photo copied",
       [this] {
         List().SetListIndex(1);
         TheApp().EditionCopie_Action();
       },
       false},
      {"sorts by name that end in the order the project had",
       [this] {
         TheApp().TrierNom_Action();
         if (Names().front() != "a.jpg") TheApp().TrierNom_Action();
       },
       false},
      {"a slider moved and put back",
       [this] {
         Activate(1);
         auto& slider = C<fw::Slider>("Slider6");
         const int was = slider.Value();
         slider.SetValue(was + 20);
         slider.SetValue(was);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Discard();
    SavedProject();
    c.act();
    const int rows = List().ListCount();
    ASSERT_GT(rows + Music().ListCount(), 0);
    EXPECT_EQ(persist::ProjectChanged(), c.changes);
    DialogScript::Reset();
    if (c.changes) DialogScript::Queue(DialogAnswer::Cancel());
    New();
    if (c.changes) {
      EXPECT_EQ(Shown(), std::vector<std::string>{Question(kAskNew)});
      EXPECT_EQ(List().ListCount(), rows) << "cancelled: nothing happens";
    } else {
      EXPECT_TRUE(Shown().empty());
      EXPECT_EQ(List().ListCount(), 0);
    }
  }
}

// The three answers, for each command that would discard the project.
TEST_F(UnsavedWorkTest, SaveDontSaveOrCancel) {
  enum class Command { New, Open, Quit };
  enum class Answer { Cancel, DontSave, Save, SaveCancelled, SaveFails };
  struct Case {
    Command command;
    Answer answer;
    bool goesOn;
  };
  const Case cases[] = {
      {Command::New, Answer::Cancel, false},         {Command::New, Answer::DontSave, true},
      {Command::New, Answer::Save, true},            {Command::New, Answer::SaveCancelled, false},
      {Command::New, Answer::SaveFails, false},      {Command::Open, Answer::Cancel, false},
      {Command::Open, Answer::DontSave, true},       {Command::Open, Answer::Save, true},
      {Command::Open, Answer::SaveCancelled, false}, {Command::Open, Answer::SaveFails, false},
      {Command::Quit, Answer::Cancel, false},        {Command::Quit, Answer::DontSave, true},
      {Command::Quit, Answer::Save, true},           {Command::Quit, Answer::SaveCancelled, false},
      {Command::Quit, Answer::SaveFails, false},
  };
  // Another project to open.
  AddPhotos({"x.jpg"});
  Save(File("autre.xml"));

  for (const Case& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.command)) + "/" + std::to_string(static_cast<int>(c.answer));
    SCOPED_TRACE(label);
    if (Window1::existing() == nullptr || Window1::existing()->IsClosed()) {
      CloseWindow();
      Window();
    }
    Discard();
    SavedProject();
    // The change: a fourth photo, the second one's duration.
    AddPhotos({"d.jpg"});
    Edit(1, [](Module1::photo& p) { p.duration = 333; });
    const std::string saved = File("enregistre" + label.substr(0, 1) + label.substr(2) + ".xml");

    switch (c.answer) {
      case Answer::Cancel: DialogScript::Queue(DialogAnswer::Cancel()); break;
      case Answer::DontSave: DialogScript::Queue(DialogAnswer::Press(DialogButton::Alternate)); break;
      case Answer::Save:
        DialogScript::Queue(DialogAnswer::Ok());
        DialogScript::Queue(DialogAnswer::ChoosePath(saved));
        break;
      case Answer::SaveCancelled:
        DialogScript::Queue(DialogAnswer::Ok());
        DialogScript::Queue(DialogAnswer::Cancel());
        break;
      case Answer::SaveFails:
        DialogScript::Queue(DialogAnswer::Ok());
        DialogScript::Queue(DialogAnswer::ChoosePath(File("absent/p.xml")));  // no such folder
        DialogScript::Queue(DialogAnswer::Ok());  // the message that says so
        break;
    }
    if (c.goesOn && c.command == Command::Open) DialogScript::Queue(DialogAnswer::ChoosePath(File("autre.xml")));
    switch (c.command) {
      case Command::New: EXPECT_TRUE(TheApp().FichierNouveau_Action()); break;
      case Command::Open: EXPECT_TRUE(TheApp().FichierOuvrir_Action()); break;
      case Command::Quit: Window().Close(); break;
    }

    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], Question(c.command == Command::New    ? kAskNew
                                 : c.command == Command::Open ? kAskOpen
                                                              : kAskQuit));
    if (c.answer == Answer::Save || c.answer == Answer::SaveCancelled || c.answer == Answer::SaveFails) {
      ASSERT_GE(shown.size(), 2u);
      EXPECT_EQ(shown[1].rfind("save: ", 0), 0u) << shown[1];
    }
    if (c.answer == Answer::SaveFails) {
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown[2].rfind("message: Impossible d'enregistrer le projet", 0), 0u) << shown[2];
    }
    if (c.answer == Answer::Save) {
      // What was saved is the changed project.
      const std::string xml = testmw::ReadFile(saved);
      EXPECT_NE(xml.find("d.jpg"), std::string::npos);
      EXPECT_NE(xml.find("<duration>333</duration>"), std::string::npos);
    }
    EXPECT_EQ(DialogScript::Pending(), 0u);

    Window1* w = Window1::existing();
    const bool closed = w == nullptr || w->IsClosed();
    if (c.command == Command::Quit) {
      EXPECT_EQ(closed, c.goesOn);
    } else {
      ASSERT_FALSE(closed);
      const std::vector<std::string> names = Names();
      if (!c.goesOn) {
        EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
      } else if (c.command == Command::New) {
        EXPECT_TRUE(names.empty());
      } else {
        EXPECT_EQ(names, std::vector<std::string>{"x.jpg"});
      }
      if (c.goesOn) {
        EXPECT_FALSE(persist::ProjectChanged()) << "what the command left is the project now";
      }
    }
  }
}

// Right after start, an open, a save or Nouveau, nothing is asked.
TEST_F(UnsavedWorkTest, AnUntouchedProjectAsksNothing) {
  EXPECT_FALSE(persist::ProjectChanged()) << "at start";
  New();
  EXPECT_TRUE(TheApp().FichierNouveau_Action());
  SavedProject();
  New();  // after a save
  EXPECT_TRUE(Shown().empty());
  Open(File("projet.xml"));
  ASSERT_EQ(List().ListCount(), 3);
  New();  // after an open
  EXPECT_EQ(List().ListCount(), 0);
  Open(File("projet.xml"));
  DialogScript::Queue(DialogAnswer::ChoosePath(File("projet.xml")));
  EXPECT_TRUE(TheApp().FichierOuvrir_Action());  // another open after an open
  EXPECT_EQ(Shown(), (std::vector<std::string>{"open: text/xml", "open: text/xml", "open: text/xml"}));
  // A project opened with a photo missing is what was opened: closing asks nothing either.
  std::filesystem::remove(Photos() + "/b.jpg");
  DialogScript::Reset();
  DialogScript::Queue(DialogAnswer::ChoosePath(File("projet.xml")));
  DialogScript::Queue(DialogAnswer::Ok());
  EXPECT_TRUE(TheApp().FichierOuvrir_Action());
  EXPECT_EQ(List().ListCount(), 2);
  Window().Close();
  EXPECT_TRUE(Window1::existing() == nullptr || Window1::existing()->IsClosed()) << "closed without a question";
  EXPECT_EQ(Shown().size(), 2u);
}

// A value being typed in the settings panel counts, though the field still has the focus.
TEST_F(UnsavedWorkTest, AValueBeingTypedCounts) {
  SavedProject();
  Window().Show();
  Window().Activate();
  Activate(0);
  auto& field = Field("EditField1");
  field.SetFocus();
  TheApp().DoEvents();
  if (!field.HasFocus()) GTEST_SKIP() << "the keyboard focus cannot be had on this platform";
  field.SetText("00:00:09:00");
  DialogScript::Queue(DialogAnswer::Cancel());
  New();
  EXPECT_EQ(Shown(), std::vector<std::string>{Question(kAskNew)});
  EXPECT_EQ(Rec(0).duration, 9 * 25) << "stored before the question";
  EXPECT_EQ(List().ListCount(), 3);
}

}  // namespace
