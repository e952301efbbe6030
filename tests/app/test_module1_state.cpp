/*
 * Checks the module's global state. InitModuleState restores the start values: no active photo
 * (-1), an all-zero clipboard record, 140 empty smpte and 15 empty resolution entries, empty
 * titles, titrage_edition -1, wrefresh true and nbrthread 2. ReleaseModuleState empties the tables
 * and titles. The globals outlive each test, so a test that changes them calls InitModuleState
 * again before it ends.
 */
#include "app/Module1State.h"

#include <gtest/gtest.h>

namespace {

// The start values, checked after every reset.
void expectStartValues() {
  EXPECT_EQ(Module1::photo_active, -1);
  EXPECT_EQ(Module1::clipboard_photo.StringValue(true), std::string(9223, '\0'));
  EXPECT_FALSE(Module1::clipboard_ok);
  EXPECT_EQ(Module1::smpte.size(), 140u);
  EXPECT_EQ(Module1::resolution.size(), 15u);
  for (const std::string& s : Module1::smpte) EXPECT_EQ(s, "");
  for (const std::string& s : Module1::resolution) EXPECT_EQ(s, "");
  EXPECT_EQ(Module1::Titrage, "");
  EXPECT_EQ(Module1::Titrage_Temp, "");
  EXPECT_EQ(Module1::titrage_edition, -1);
  EXPECT_TRUE(Module1::wrefresh);
  EXPECT_EQ(Module1::nbrthread, 2);
}

TEST(ModuleState, StartValuesAndReset) {
  // Other tests of this program may have run first: the reset gives the start values again.
  Module1::InitModuleState();
  expectStartValues();

  // Every global is changed before the second reset, so each one is shown to be restored.
  Module1::photo_active = 4;
  Module1::clipboard_photo.duration = 100;
  Module1::clipboard_ok = true;
  Module1::smpte[139] = "0*Défaut*Fondu";
  Module1::resolution[14] = "HD*1920*1080";
  Module1::Titrage = "^Arial^10^50^50^255^255^255^0^0^0^0";
  Module1::Titrage_Temp = "x";
  Module1::titrage_edition = 3;
  Module1::wrefresh = false;
  Module1::nbrthread = 8;
  Module1::InitModuleState();
  expectStartValues();
}

TEST(ModuleState, TablesHaveFixedBounds) {
  // The table sizes are fixed: the index past the end throws while the last one does not.
  EXPECT_THROW((void)Module1::smpte.at(140), std::out_of_range);
  EXPECT_THROW((void)Module1::resolution.at(15), std::out_of_range);
  EXPECT_NO_THROW((void)Module1::smpte.at(139));
}

TEST(ModuleState, ReleaseEmptiesTablesAndTitles) {
  Module1::smpte[0] = "0*Défaut*Fondu";
  Module1::resolution[0] = "PAL*720*576";
  Module1::Titrage = "t";
  Module1::Titrage_Temp = "u";
  Module1::ReleaseModuleState();
  EXPECT_EQ(Module1::smpte[0], "");
  EXPECT_EQ(Module1::resolution[0], "");
  EXPECT_EQ(Module1::Titrage, "");
  EXPECT_EQ(Module1::Titrage_Temp, "");
  // Release only empties the tables and titles; the reset brings back the other start values that
  // later tests expect.
  Module1::InitModuleState();
}

TEST(ModuleState, ClipboardHoldsACopy) {
  Module1::InitModuleState();
  Module1::photo row;
  row.filename.Set("a.jpg");
  Module1::clipboard_photo = row;
  Module1::clipboard_ok = true;
  // Changing the source after assigning it leaves the clipboard's copy unchanged.
  row.filename.Set("changed.jpg");
  EXPECT_EQ(Module1::clipboard_photo.filename.Get(), "a.jpg");
  Module1::InitModuleState();
}

}  // namespace
