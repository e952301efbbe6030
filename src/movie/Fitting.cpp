#include "movie/Fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Module1.h"
#include "framework/core/Errors.h"
#include "framework/core/FolderItem.h"
#include "framework/movie/Movie.h"
#include "movie/MovieInternal.h"
#include "movie/TimeCode.h"
#include "photolist/PhotoList.h"

namespace {

// Sums over the photo rows, the row count read anew before each row (the event loop may change
// the list between two rows). Totals are kept wide: the fits compute with them as they are
// (a long slideshow of long photos goes past 32 bits), the measures limit them to 32 bits.
template <class PerRow>
double SumRows(PerRow perRow) {
  fw::ListBox& list = movie::PhotoList();
  double total = 0;
  for (int row = 0; row < list.ListCount(); ++row) {
    Module1::photo p;
    if (movie::ReadPhoto(list, row, p)) total += perRow(p);
    if (!movie::YieldToEvents()) break;
  }
  return total;
}

double FilmDuration() {
  return SumRows([](const Module1::photo& p) { return static_cast<double>(p.duration) + p.duration_transition; });
}

double ShownDuration() {
  return SumRows([](const Module1::photo& p) { return static_cast<double>(p.duration); });
}

// A fitted duration is never left below one frame: a photo of 0 frames or less would vanish
// from the movie.
constexpr std::int32_t kLeastDuration = 1;

// The settings panel shows the active photo's durations as text, and leaving its fields stores
// that text: after a fit the fields show the fitted durations, or the next commit would put the
// old ones back.
void ShowFittedActivePhoto(const fw::ListBox& list) {
  const int active = Module1::photo_active;
  Module1::photo p;
  if (active >= 0 && active < list.ListCount() && movie::ReadPhoto(list, active, p)) PhotoList::ShowPanelTimeCodes(p);
}

}  // namespace

namespace Module1 {

std::int32_t get_filmduration() { return movie::ToInt32Guarded(FilmDuration()); }

std::int32_t Get_Filmduration_Sequence() { return movie::ToInt32Guarded(ShownDuration()); }

std::int32_t get_filmnbrsequence() {
  fw::ListBox& list = movie::PhotoList();
  std::int32_t count = 0;
  for (int row = 0; row < list.ListCount(); ++row) {
    ++count;
    if (!movie::YieldToEvents()) break;
  }
  return count;
}

void Adjust2music() {
  // The event loop runs inside the fit: the lists stay as they are until it ends.
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  fw::ListBox& music = movie::MusicList();
  if (music.ListCount() == 0) return;

  double seconds = 0;
  for (int k = 0; k < music.ListCount(); ++k) {
    const std::string path = movie::MusicPath(music, k);
    if (!fw::GetFolderItem(path)) throw fw::NilObjectException("music file not found: " + path);
    const fw::EditableMovie m = fw::OpenEditableMovie(path);
    if (m) seconds += m.Duration();
    else trace("Musique illisible, comptée pour 0 s = " + path);
    if (!movie::YieldToEvents()) return;
  }

  const double M = std::ceil(seconds * Frame_rate());
  const double F = FilmDuration();
  const std::int32_t rows = get_filmnbrsequence();
  if (rows == 0) return;
  const double per = std::floor(std::abs(M - F) / rows);
  const bool lengthen = F < M;

  fw::ListBox& list = movie::PhotoList();
  for (int row = 0; row < list.ListCount(); ++row) {
    photo p;
    if (movie::ReadPhoto(list, row, p)) {
      const double d = lengthen ? p.duration + per : p.duration - per;
      p.duration = std::max(kLeastDuration, movie::HeldDuration(d));
      movie::WritePhoto(list, row, p);
      list.InvalidateCell(row, 0);
    }
    if (!movie::YieldToEvents()) return;
  }
  ShowFittedActivePhoto(list);
}

void Adjust2Time(double frames) {
  PhotoList::LongCommand command;
  if (command.Refused()) return;
  if (movie::PhotoList().ListCount() == 0) return;

  const double S = ShownDuration();
  const double Tr = std::abs(FilmDuration() - S);
  const std::int32_t rows = get_filmnbrsequence();
  if (rows == 0) return;
  // The target and each photo's share of it are durations like any other: held to the longest.
  constexpr double kLongest = movie::kLongestDuration;
  const double target = std::isnan(frames) ? 0.0 : std::clamp(frames, -kLongest, kLongest);
  const double P = std::floor(target / rows);
  // With no time at all to share out, every frame goes to the photo.
  const double ratio = S + Tr == 0 ? 1.0 : S / (S + Tr);
  const std::int32_t fitted = movie::HeldDuration(std::floor(P * ratio));
  const std::int32_t duration = std::max(kLeastDuration, fitted);
  const double share = movie::HeldDuration(P);
  // A duration raised to the least one takes its frame from the transition, never below 0.
  const std::int32_t transition =
      duration == fitted ? movie::HeldDuration(std::abs(share - duration))
                         : movie::HeldDuration(std::max(0.0, share - duration));

  // Looked up again: the measures ran the event loop.
  fw::ListBox& list = movie::PhotoList();
  for (int row = 0; row < list.ListCount(); ++row) {
    photo p;
    if (movie::ReadPhoto(list, row, p)) {
      p.duration = duration;
      p.duration_transition = transition;
      movie::WritePhoto(list, row, p);
      list.InvalidateCell(row, 0);
    }
    if (!movie::YieldToEvents()) return;
  }
  ShowFittedActivePhoto(list);
}

}  // namespace Module1
