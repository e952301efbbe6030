// The photo list: the rows of the main window's Listbox1 (one slide each, with its tick mark,
// its thumbnail and its photo record), the imports that make them, their drawing, the active
// photo shown in the settings panel, and the list commands of the menus.
//
// A photo row: column 0 is a check box (the tick mark) whose cell tag holds the thumbnail
// (360 pixels on its long side), packed (an fw::PackedPicture: a few tens of KB rather than the
// picture's 380, so that a list of thousands of photos stays small); the cell tag of column 1
// holds the record (a Module1::photo value); the text of column 1 is the key of the last sort.
// Every row holds both tags. A record read from a row is a copy: an edit reads, changes and
// stores it back. Thumbnail and SetThumbnail read and give the thumbnail as a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "framework/core/FolderItem.h"
#include "framework/core/Picture.h"

class TagDict;

namespace fw {
class Graphics;
class ListBox;
}  // namespace fw

namespace Module1 {

// Makes a row from the picture file at `path` (a POSIX path), or a colour slide in `colour`
// when the path is "", above the selected row or at the end. A file that is not a readable
// picture adds nothing. Always 0; the new row, when there is one, is the list's LastIndex.
std::int32_t add_picture(fw::ListBox& list, const std::string& path, fw::Color colour);

// One file chosen in the open dialog.
void import_file();
// The picture files directly in one chosen folder, as the type popup PopupMenu1 selects them.
void import_dir();
// Every ".JPG" file under DCIM of each mounted volume that looks like a camera card.
void import_auto();
// The card walk: every entry under `folder` whose name contains "." + ext (any case), last
// entry first, a subfolder's content before the subfolder's own name. Links are never entered.
void Find_files(const fw::FolderItem& folder, const std::string& ext);
// How many entries Find_files would hand over.
std::int32_t Find_filescount(const fw::FolderItem& folder, const std::string& ext);

// Sorts the photo list by "Nom", "Evenement", "Lieu", "Date" or "Checked", each sort in the
// direction opposite to the previous one (the first one descending).
void tri(const std::string& key);

}  // namespace Module1

namespace PhotoList {

// ---- rows

// The record of a row: a copy. A row whose second tag holds something else is the platform's
// type-mismatch error (fw::TypeMismatchException).
Module1::photo Record(const fw::ListBox& list, int row);
void StoreRecord(fw::ListBox& list, int row, const Module1::photo& p);

// The thumbnail of a row, unpacked: a new picture at each call; null when the row holds none.
fw::Picture Thumbnail(const fw::ListBox& list, int row);
// Gives a row its thumbnail (packed on the way in: see fw::PackedPicture for what it keeps).
void SetThumbnail(fw::ListBox& list, int row, const fw::Picture& thumbnail);

// add_picture giving the index of the new row, -1 when no row was made.
int AddPicture(fw::ListBox& list, const std::string& path, fw::Color colour);

// Thumbnail size of a width x height picture: 360 on the long side (a square counts as
// portrait), the other side truncated, never below 1.
void ThumbnailSize(int width, int height, int& thumbWidth, int& thumbHeight);

// What shows a file's picture upright: a clockwise turn, then a mirror for the mirrored
// orientations.
struct Orientation {
  double angle = 0.0;
  bool flipHorizontal = false;
  bool flipVertical = false;
};
// The orientation a metadata "Orientation" text names; none for a text that is not one of the
// eight orientations.
std::optional<Orientation> OrientationOf(const std::string& orientation);
// The orientation for a metadata dictionary: every entry is visited; upright as stored without
// a known orientation.
Orientation ExifOrientation(const TagDict& dict);

// Clockwise rotation that shows a photo upright, from the metadata's "Orientation" text; none
// for a text that is not one of the eight orientations. A photo's angle: the mirror is left out.
std::optional<double> OrientationAngle(const std::string& orientation);
// The angle for a metadata dictionary: every entry is visited; 0 without a known orientation.
double ExifAngle(const TagDict& dict);

// The longest path a record can hold; longer paths are refused, never cut.
inline constexpr std::size_t kMaxPathBytes = 1000;

// ---- import

// Whether the folder import takes `name` in the type mode `mode` (0 "Auto", 1 "JPG", 2 "PNG",
// 3 "BMP"; `modeText` is that row's caption).
bool AcceptedName(const std::string& name, int mode, const std::string& modeText);
// The card import over the roots that `volumes` gives (asked again before each volume).
void ImportCards(const std::function<std::vector<fw::FolderItem>()>& volumes);

// ---- drawing

// The five caption lines of a row at `fps` whole frames per second; line 4 (index 3) is
// empty when the record's transition is in no entry of the transition table.
std::vector<std::string> CaptionLines(const Module1::photo& p, int fps);
// The caption lines shortened with "…" where they are wider than `room` pixels in the text of
// `g`: the file name in its middle (its start and its extension stay), the transition line in
// the transition's name (its duration stays whole), the others at their end. True when a line
// was shortened.
bool FitCaptionLines(std::vector<std::string>& lines, const fw::Graphics& g, double room);
// The whole caption of a row as its help tag shows it: the lines that are not empty, one a line.
std::string CaptionHelpTag(const std::vector<std::string>& lines);
// The thumbnail box of a row: where a thumbnail of ratio r = width / height goes in a row of
// height h.
struct Box {
  int left, top, width, height;
};
Box ThumbnailBox(double ratio, int rowHeight);
// The drawing keeps the thumbnails of the rows it drew last ready to draw again (unpacked,
// turned and scaled into their box): at most kShownRows of them and kShownBytes of pixels (one
// more when it alone is larger).
inline constexpr std::size_t kShownRows = 128;
inline constexpr std::size_t kShownBytes = 16u * 1024 * 1024;
struct ShownHeld {
  std::size_t rows, bytes;
};
ShownHeld ShownThumbnailsHeld();

// ---- active photo

// Loads the selected row into the settings panel and makes it the active photo; nothing without
// a selected row.
void LoadPanel();
// Empties the settings panel and ends the active photo.
void ClearPanel();
// Keeps Module1::photo_active on the row the panel was loaded from after the rows changed;
// clears the panel when that row is gone.
void FollowActivePhoto();
// True while the panel is being filled: the panel's handlers store nothing then.
bool PanelLoading();
// Shows the record's two durations in the panel's fields as time codes of the current standard.
void ShowPanelTimeCodes(const Module1::photo& p);

// ---- commands of the menus (each checks its own preconditions and may do nothing)

void EditionSupprimer();
void EditionToutsupprimer();
void EditionToutselectionner();
void EditionToutdeselectionner();
void EditionInverserSelection();
void EditionEnpremier();
void EditionMonter();
void EditionDescendre();
void EditionEndernier();
void Affichagepetit();
void AffichageMoyen();
void AffichageGrand();
void AffichageAugmenter();
void AffichageDiminuer();

void EditionCopie();
void EditionCouper();
void EditionColler();
void InsererFonddecouleur();

void TrierNom();
void TrierEvenement();
void TrierLieu();
void TrierDatecreation();
void TrierSelectionne();

void AllerDatesuivante();
void AllerDateprecedente();
void AllerversEvenementsuivant();
void AllerversEvenementprecedent();
void AllerversLieusuivant();
void AllerversLieuprecedent();

// ---- long commands

// Held for the whole of a command that gives the event loop turns while it works: an import, a
// movie build, an export, a DVD run, a copy run, a fit. One at a time: a second one made while
// one runs is refused, and the command that made it must return at once.
//
// While one is held the user cannot change what the command works on: the menu commands and the
// window's control events that change the photo or music list (the batch dialogs included),
// import, touch the project or start another long command do nothing (their dispatch asks
// Running()), and the user can neither tick nor drag the rows of either list. The preview, the
// progress bar and the selection go on. What the user did while the command gave the event
// loop no turn is handled before it lets go, so that it does nothing either. Closing the main
// window meanwhile asks the running command to stop and closes the window after it.
class LongCommand {
 public:
  LongCommand();
  ~LongCommand();
  LongCommand(const LongCommand&) = delete;
  LongCommand& operator=(const LongCommand&) = delete;

  bool Refused() const { return refused_; }
  static bool Running();
  // Called by the window's close request while a command runs: remembers the close for later.
  static void DeferClose();
  // Whether the main window waits for the running command to end (closed, or Quitter): a
  // command made of several runs, which Escape stops one at a time, then stops altogether.
  static bool ClosePending();

 private:
  bool refused_ = false;
};

}  // namespace PhotoList
