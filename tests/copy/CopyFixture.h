// The main window with its photo list, photos of known creation dates, a destination folder and
// a fixed time zone (one with summer time, given as a rule so no zone database is needed).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "copy/PhotoCopy.h"
#include "framework/core/Date.h"
#include "framework/core/FolderItem.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/DialogScript.h"
#include "framework/IndependentReader.h"
#include "photolist/PhotoListFixture.h"

namespace copytest {

// ImageMagick's coder for each format row's files.
inline const char* CoderOfRow(int row) {
  static const char* const kCoders[] = {"JPEG", "JPEG", "BMP", "MAC", "PNG", "PSD", "TGA", "SGI"};
  return kCoders[row];
}

class CopyTest : public pltest::PhotoListTest {
 public:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    PhotoListTest::SetUp();
    std::filesystem::create_directories(Dest());
  }

  void TearDown() override {
    PhotoListTest::TearDown();
    if (oldTz_) setenv("TZ", oldTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  std::string Dest() const { return Root() + "/dest"; }

  // Gives a file the creation date `d` (the layer's rule: the earlier of birth and modification).
  static void Date(const std::string& path, const fw::Date& d) {
    ASSERT_TRUE(fw::FolderItem(path).SetModificationDate(d)) << path;
  }
  static double ModifiedAt(const std::string& path) {
    return fw::FolderItem(path).ModificationDate().value_or(fw::Date::FromTotalSeconds(0)).TotalSeconds();
  }

  // A photo file of the given size and date in the photo folder.
  std::string DatedPhoto(const std::string& name, int w, int h, const fw::Date& d,
                         fw::Color colour = fw::RGB(40, 90, 200)) {
    const std::string path = Photo(name, w, h, std::nullopt, colour);
    Date(path, d);
    return path;
  }

  // A ticked row for the file at `path`; its index.
  int Row(const std::string& path) {
    List().SetListIndex(-1);
    const int row = PhotoList::AddPicture(List(), path, 0);
    EXPECT_GE(row, 0) << path;
    return row;
  }

  // Presses "Copier", answers the folder dialog with `folder` ("" cancels it) and the dialogs
  // that follow with `then`.
  void Press(const std::string& folder, const std::vector<fw::DialogAnswer>& then = {}) {
    fw::DialogScript::Queue(folder.empty() ? fw::DialogAnswer::Cancel() : fw::DialogAnswer::ChoosePath(folder));
    for (const fw::DialogAnswer& a : then) fw::DialogScript::Queue(a);
    C<fw::BevelButton>("BevelButton12").Push();
  }

  // The dialogs shown since the last call, as "kind: text".
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    const auto& history = fw::DialogScript::History();
    for (std::size_t i = seen_; i < history.size(); ++i) out.push_back(history[i].kind + ": " + history[i].text);
    seen_ = history.size();
    return out;
  }

  void Mask(const std::string& text) { Field("Change_name").SetText(text); }
  fw::EditField& MaskField() { return Field("Change_name"); }

  // The options of the Copier tab: format row, slideshow settings, resize.
  void Options(int formatRow, bool settings, bool resize) {
    Check("CheckBox9").SetValue(false);
    Check("CheckBox10").SetValue(false);
    Popup("PopupMenu7").SetListIndex(formatRow);
    Check("CheckBox9").SetValue(settings);
    Check("CheckBox10").SetValue(resize);
    Popup("PopupMenu7").SetListIndex(formatRow);
    ASSERT_EQ(Popup("PopupMenu7").ListIndex(), formatRow);
  }

 private:
  std::optional<std::string> oldTz_;
  std::size_t seen_ = 0;
};

}  // namespace copytest
