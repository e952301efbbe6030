// The copy run while copies as they are are written several at once: what stands at a name is
// looked at (and a photo read) only once no copy being written may take it, so the questions and
// the copies keep the photos' order; a name taken while its copy was written is looked at again; the end message tells in
// photo order; Escape lets the copies being written end whole; a run killed meanwhile leaves
// nothing after the next run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CopyFixture.h"
#include "framework/core/CopyQueue.h"
#include "framework/ui/BevelButton.h"
#include "support/KilledRun.h"
#include "support/UserDisks.h"

using copytest::CopyTest;
using fw::DialogAnswer;
using fw::DialogButton;
using fw::DialogScript;

namespace fs = std::filesystem;

namespace {

class CopyInFlight : public CopyTest {
 public:
  void TearDown() override {
    fw::SimulateCopyWritten(nullptr);
    CopyTest::TearDown();
  }

  // A ticked photo named `name`, whose event is `event`.
  std::string EventPhoto(const std::string& name, const std::string& event, fw::Color colour) {
    const std::string path = DatedPhoto(name, 64, 48, fw::Date(2007, 3, 5, 10, 0, 0), colour);
    const int row = Row(path);
    Edit(row, [&](Module1::photo& p) { p.evenement.Set(event); });
    return path;
  }

  // Nothing of the program's in `folder` or in the records.
  void ExpectNothingLeft(const std::string& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder))
      EXPECT_NE(e.path().filename().string().rfind(".maravel-", 0), 0u) << e.path();
    const std::string records = Root() + "/config/maravel-items";
    EXPECT_TRUE(!fs::exists(records) || fs::is_empty(records)) << "a record is left";
  }
};

std::string Question(const std::string& name) {
  return "question: Le fichier " + name + " existe déjà.\nVoulez vous l'écraser ?";
}

// Each copy waits a while once written, before it takes its name: the run meanwhile goes on to
// the photos that follow.
void SlowCopies() {
  fw::SimulateCopyWritten([](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
}

// Two photos under one name: the second is looked at once the first is written, and asked
// about before the photo that follows it. On a key whose disk ignores case, two spellings are
// one name.
TEST_F(CopyInFlight, NamesWrittenTwiceAreAskedAboutInPhotoOrder) {
  Mask("%E");
  Options(0, false, false);
  const auto run = [&](const std::string& folder, const std::string& first, const std::string& second) {
    List().DeleteAllRows();
    const std::string a = EventPhoto("IMG_1.JPG", first, fw::RGB(200, 0, 0));
    EventPhoto("IMG_2.JPG", second, fw::RGB(0, 200, 0));
    EventPhoto("IMG_3.JPG", "autre", fw::RGB(0, 0, 200));
    testmw::WriteFile(folder + "/autre.JPG", "ancien");
    SlowCopies();
    Press(folder, {DialogAnswer::Press(DialogButton::Cancel), DialogAnswer::Press(DialogButton::Cancel)});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", Question(second + ".JPG"), Question("autre.JPG")}));
    EXPECT_EQ(testmw::ReadFile(folder + "/" + first + ".JPG"), testmw::ReadFile(a)) << "the first copy kept";
    EXPECT_EQ(testmw::ReadFile(folder + "/autre.JPG"), "ancien");
    ExpectNothingLeft(folder);
  };
  run(Dest(), "meme", "meme");
  const testdisk::FuseDisk key(testdisk::FuseDisk::Kind::Exfat, Root() + "/cle");
  if (!key.Mounted()) GTEST_SKIP() << "cannot mount an exFAT disk here: " << key.Why();
  run(key.Folder(), "Meme", "meme");
}

// A photo whose file an earlier photo's copy replaces (after "Ecraser") is read once that copy
// is in place, as when the photos were copied in turn.
TEST_F(CopyInFlight, APhotoIsReadOnceACopyWrittenOverItIsInPlace) {
  Mask("%E");
  Options(0, false, false);
  const std::string a = EventPhoto("a.JPG", "b", fw::RGB(200, 0, 0));
  EventPhoto("b.JPG", "c", fw::RGB(0, 200, 0));
  SlowCopies();
  Press(Photos(), {DialogAnswer::Press(DialogButton::Action)});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"folder: ", Question("b.JPG")}));
  EXPECT_EQ(testmw::ReadFile(Photos() + "/b.JPG"), testmw::ReadFile(a));
  EXPECT_EQ(testmw::ReadFile(Photos() + "/c.JPG"), testmw::ReadFile(a)) << "b.JPG read before a.JPG's copy was in place";
  ExpectNothingLeft(Photos());
}

// Something that takes a photo's name while its copy is written (another program) is not
// replaced unasked: the photo is looked at again, judged and asked about as any file found
// there; a folder is never replaced. What the run tells comes in photo order, whatever the
// order the copies end in.
TEST_F(CopyInFlight, WhatTakesANameWhileItsCopyIsWrittenIsLookedAtAgain) {
  Mask("%S");
  Options(0, false, false);
  const std::string one = DatedPhoto("IMG_1.JPG", 64, 48, fw::Date(2007, 3, 5, 10, 0, 0), fw::RGB(200, 0, 0));
  const std::string two = DatedPhoto("IMG_2.JPG", 64, 48, fw::Date(2007, 3, 5, 10, 0, 0), fw::RGB(0, 200, 0));
  const struct {
    const char* what;
    bool folder;
    DialogButton answer;
    std::string holds;  // what IMG_1.JPG holds afterwards
  } cases[] = {
      {"a folder", true, DialogButton::Cancel, ""},
      {"a file, Annuler", false, DialogButton::Cancel, "le leur"},
      {"a file, Ecraser", false, DialogButton::Action, testmw::ReadFile(one)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Dest());
    fs::create_directories(Dest());
    List().DeleteAllRows();
    Row(one);
    Module1::add_picture(List(), "", fw::RGB(10, 20, 30));  // a colour slide, told by the run at once
    Row(two);
    const std::string target = Dest() + "/IMG_1.JPG";
    std::atomic<bool> done{false};
    fw::SimulateCopyWritten([&](const std::string& copy) {
      if (copy != target || done.exchange(true)) return;
      if (c.folder) fs::create_directory(copy);
      else testmw::WriteFile(copy, "le leur");
      // The run meanwhile goes on to the slide.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    std::vector<DialogAnswer> answers;
    if (!c.folder) answers.push_back(DialogAnswer::Press(c.answer));
    answers.push_back(DialogAnswer::Ok());
    Press(Dest(), answers);
    std::vector<std::string> expected = {"folder: "};
    if (!c.folder) expected.push_back(Question("IMG_1.JPG"));
    expected.push_back(std::string("message: ") +
                       (c.folder ? "2 photos n'ont pas été copiées :\nIMG_1.JPG : IMG_1.JPG n'est pas un fichier\n"
                                 : "1 photo n'a pas été copiée :\n") +
                       "Fond de couleur : fond de couleur, sans fichier à copier\n\n"
                       "La liste complète est dans le journal Maraveldbg.txt.");
    EXPECT_EQ(Shown(), expected);
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(target));
    } else {
      EXPECT_TRUE(testmw::ReadFile(target) == c.holds);
    }
    EXPECT_EQ(testmw::ReadFile(Dest() + "/IMG_2.JPG"), testmw::ReadFile(two));
    ExpectNothingLeft(Dest());
  }
}

// Escape while copies are being written: the run stops; each copy that had begun stands whole
// at its name, the photos after it are not copied, nothing of the program's is left, and
// nothing is told.
TEST_F(CopyInFlight, EscapeLetsTheCopiesBeingWrittenEndWhole) {
  std::vector<std::string> photos;
  for (int i = 1; i <= 12; ++i)
    photos.push_back(DatedPhoto("IMG_" + std::to_string(i) + ".JPG", 640, 480, fw::Date(2007, 3, 5, 10, 0, 0),
                                fw::RGB(20 * i, 0, 0)));
  for (const std::string& p : photos) Row(p);
  Mask("%S");
  Options(0, false, false);
  std::atomic<int> begun{0};
  fw::SimulateCopyWritten([&](const std::string&) {
    ++begun;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  bool asked = false;
  pltest::ActLater escape(
      [&] {
        if (begun > 0 && !asked) {
          asked = true;
          TheApp().RequestUserCancel();
        }
      },
      1);
  Press(Dest());
  EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "}) << "no message for a run stopped";
  fw::SimulateCopyWritten(nullptr);
  int copied = 0;
  for (const std::string& p : photos) {
    const std::string copy = Dest() + "/" + fs::path(p).filename().string();
    if (!fs::exists(copy)) continue;
    ++copied;
    EXPECT_TRUE(testmw::ReadFile(copy) == testmw::ReadFile(p)) << copy << " is not whole";
  }
  EXPECT_EQ(copied, begun.load()) << "every copy that had begun stands whole";
  EXPECT_LT(copied, 12) << "the run went on after Escape";
  EXPECT_FALSE(C<fw::ProgressBar>("ProgressBar1").Visible());
  EXPECT_EQ(TheApp().MouseCursor(), fw::Cursor::Arrow);
  ExpectNothingLeft(Dest());
}

// A run killed while several copies are in flight (one written whole in its holder, others
// being written or taken their names), on the own disk and on a share, copies undated or given
// their photo's date: the next run into that folder removes what it left, and every copy that
// took its name is whole. A photo the user copied over a holder's copy since (its bytes and its
// date, as `cp -a` does) stays, with its holder.
TEST_F(CopyInFlight, ARunKilledWhileCopiesAreInFlightLeavesNothingAfterTheNextRun) {
  std::vector<std::string> photos;
  for (int i = 1; i <= 8; ++i)
    photos.push_back(Photo("IMG_" + std::to_string(i) + ".JPG", 1600, 1200, std::nullopt, fw::RGB(25 * i, 90, 0)));
  const fw::Date taken(2024, 6, 15, 10, 30, 0);
  const std::string other = DatedPhoto("AUTRE.JPG", 64, 48, fw::Date(2009, 1, 1));
  Row(other);
  Mask("%S");
  Options(0, false, false);
  fs::create_directories(Root() + "/servi");
  const testdisk::SshfsView share(Root() + "/servi", Root() + "/partage", Root() + "/ssh");
  // Where the copies go, and where what is left there is seen (a share's own disk, not its cache).
  std::vector<std::pair<std::string, std::string>> folders = {{Dest(), Dest()}};
  if (share.Mounted()) folders.push_back({share.Folder(), Root() + "/servi"});
  for (const bool dated : {false, true}) {
    for (const auto& [folder, seen] : folders) {
      SCOPED_TRACE(folder + (dated ? ", dated copies" : ", undated copies"));
      // Emptied through the road the run takes, so that a share's cache shows nothing of before.
      for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
      const std::optional<long long> date =
          dated ? std::optional<long long>(static_cast<long long>(taken.TotalSeconds())) : std::nullopt;
      // The fifth copy written in its holder waits for a thread that put one in its place.
#if defined(__GNUC__) && !defined(__clang__)
      // GCC 12 at -O3 takes the empty optional's value for read (GCC bug 80635).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
      ASSERT_TRUE(testkilled::KilledCopies(folder, 5, photos, date))
          << "the run was not killed with copies in flight";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
      std::vector<std::string> holders;
      for (const auto& e : fs::directory_iterator(seen))
        if (e.path().filename().string().rfind(".maravel-", 0) == 0) holders.push_back(e.path().filename());
      ASSERT_GE(holders.size(), 1u) << "the kill left no copy in flight";
      // The user's own photo over the copy in one holder, through the folder the user sees.
      std::string kept;
      if (dated) {
        for (const std::string& h : holders) {
          if (!fs::exists(seen + "/" + h + "/contenu")) continue;
          kept = h;
          testmw::WriteFile(folder + "/" + h + "/contenu", testmw::ReadFile(photos[0]));
          Date(folder + "/" + h + "/contenu", taken);
          break;
        }
        ASSERT_FALSE(kept.empty()) << "no holder held a copy";
      }
      Press(folder);
      EXPECT_EQ(Shown(), std::vector<std::string>{"folder: "});
      EXPECT_EQ(testmw::ReadFile(seen + "/AUTRE.JPG"), testmw::ReadFile(other));
      int copies = 0;
      for (const std::string& p : photos) {
        const std::string copy = seen + "/" + fs::path(p).filename().string();
        if (!fs::exists(copy)) continue;
        ++copies;
        EXPECT_TRUE(testmw::ReadFile(copy) == testmw::ReadFile(p)) << copy << " is not whole";
        if (dated) {
          EXPECT_EQ(ModifiedAt(copy), taken.TotalSeconds()) << copy;
        }
      }
      EXPECT_GE(copies, 1) << "no copy took its name";
      if (!kept.empty()) {
        EXPECT_TRUE(testmw::ReadFile(seen + "/" + kept + "/contenu") == testmw::ReadFile(photos[0]))
            << "the user's photo was not kept";
        fs::remove_all(seen + "/" + kept);
      }
      ExpectNothingLeft(seen);
    }
  }
  if (!share.Mounted()) GTEST_SKIP() << "no share here: " << share.Why();
}

}  // namespace
