/*
 * Tests the About box: how the version line is worded, the text of the credit message, and the
 * modal box that the About command opens. The interactive test queues a DialogScript answer whose
 * callback runs while the modal window is up. FichierAproposMaravel_Action returns only after the
 * box closes. DialogScript::History then records the message boxes and URL opens that the labels
 * trigger.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/AppPictures.h"
#include "app/Apropos.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/ImageWell.h"
#include "framework/ui/StaticText.h"

namespace {

// App takes argc by reference, so it needs a named int with a matching argv.
int argc0 = 1;
char arg0[] = "maravel";
char* argv0[] = {arg0, nullptr};

TEST(ShellAbout, VersionLineNamesTheStage) {
  struct Case {
    int major, minor, bug, nonRelease, stage;
    const char* text;
  };
  // Stage codes 0 to 3 add Development, Alpha, Beta or Final after the four numbers, in the order
  // major, minor, bug, non-release. Any other code, whether 4, -1 or 99, leaves the numbers alone.
  const Case cases[] = {
      {2, 1, 0, 5, 3, "2.1.0.5 Final"},   {1, 0, 0, 1, 0, "1.0.0.1 Development"},
      {1, 2, 3, 4, 1, "1.2.3.4 Alpha"},   {10, 20, 30, 40, 2, "10.20.30.40 Beta"},
      {2, 1, 0, 5, 4, "2.1.0.5"},         {2, 1, 0, 5, -1, "2.1.0.5"},
      {0, 0, 0, 0, 99, "0.0.0.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionText(c.major, c.minor, c.bug, c.nonRelease, c.stage), c.text) << c.stage;
}

TEST(ShellAbout, CreditMessageLinesAndBuildKinds) {
  EXPECT_EQ(CreditMessage("/home/u/.config", "/tmp"),
            "Préférences = /home/u/.config\n\nTemporaire = /tmp\n\nLinux\nELF\nQt");
}

// The About command shows the box modally; everything below happens while it is up.
TEST(ShellAbout, AboutCommandShowsTheBoxAndItsLabelsAnswerTheMouse) {
  App app(argc0, argv0);
  bool inside = false;
  // The inside flag proves the callback really ran while the box was open, not just that the
  // action returned.
  fw::DialogScript::Queue(fw::DialogAnswer::InWindow([&](fw::Window& w) {
    inside = true;
    EXPECT_TRUE(w.IsModal());
    EXPECT_EQ(w.Title(), "A propos de Maravel");
    EXPECT_EQ(w.Width(), 460);
    EXPECT_EQ(w.Height(), 190);
    EXPECT_FALSE(w.Resizable());
    ASSERT_EQ(w.ControlCount(), 5);

    auto& name = w.Control<fw::StaticText>("StaticText1");
    EXPECT_EQ(name.Text(), "Maravel");
    EXPECT_TRUE(name.Bold());
    EXPECT_EQ(name.TextSize(), 16);
    EXPECT_FALSE(name.MouseDown);
    EXPECT_FALSE(w.Control<fw::StaticText>("Version").MouseDown);
    EXPECT_FALSE(w.Control<fw::ImageWell>("ImageWell1").MouseDown);

    // The version line is in place once the box is open.
    EXPECT_EQ(w.Control<fw::StaticText>("Version").Text(),
              VersionText(App::MajorVersion(), App::MinorVersion(), App::BugVersion(),
                          App::NonReleaseVersion(), App::StageCode()));
    EXPECT_EQ(w.Control<fw::ImageWell>("ImageWell1").Image(), appleicon128x128());

    // The credit line shows the folders the program uses.
    fw::DialogScript::Queue(fw::DialogAnswer::Ok());
    auto& credit = w.Control<fw::StaticText>("StaticText2");
    ASSERT_TRUE(credit.MouseDown);
    EXPECT_FALSE(credit.MouseDown(3, 4));
    ASSERT_FALSE(fw::DialogScript::History().empty());
    EXPECT_EQ(fw::DialogScript::History().back().kind, "message");
    EXPECT_EQ(fw::DialogScript::History().back().text,
              CreditMessage(App::PreferencesFolderPath(), App::TemporaryFolderPath()));

    // The address underlines while the mouse is over it, and opens on a click either way.
    auto& link = w.Control<fw::StaticText>("StaticText3");
    EXPECT_EQ(link.TextColor(), fw::RGB(0, 0, 255));
    EXPECT_FALSE(link.Underline());
    // Two rounds show that the underline returns each time the mouse comes back, not just the
    // first time.
    for (int i = 0; i < 2; ++i) {
      link.MouseEnter();
      EXPECT_TRUE(link.Underline());
      link.MouseExit();
      EXPECT_FALSE(link.Underline());
    }
    // A click on the address records a "url" entry carrying the label's own text.
    EXPECT_FALSE(link.MouseDown(1, 1));
    EXPECT_EQ(fw::DialogScript::History().back().kind, "url");
    EXPECT_EQ(fw::DialogScript::History().back().text, link.Text());
    EXPECT_EQ(link.Text().rfind("https://", 0), 0u);
  }));
  EXPECT_TRUE(app.FichierAproposMaravel_Action());
  EXPECT_TRUE(inside);
  // Zero pending answers means the window callback and the Ok for the credit message were both
  // used.
  EXPECT_EQ(fw::DialogScript::Pending(), 0u);
}

TEST(ShellAbout, EscapeClosesTheBox) {
  App app(argc0, argv0);
  bool closed = false;
  fw::DialogScript::Queue(fw::DialogAnswer::InWindow([&](fw::Window& w) {
    // The closed state is read inside the callback, so it reflects the Escape key and not the
    // script ending.
    EXPECT_TRUE(w.TypeKey("\x1b"));
    closed = w.IsClosed();
  }));
  EXPECT_TRUE(app.FichierAproposMaravel_Action());
  EXPECT_TRUE(closed) << "closed by the key, not after the script";
}

}  // namespace
