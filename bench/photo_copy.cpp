// The photo copy: 100 camera photos (12-megapixel JPEGs with EXIF) copied by the "Copier" run,
// first as they are (bytes only), then resized to 1280 x 960 JPEGs; beside each, in the same
// run, the bare work on the same files with the same libraries: a plain file copy, and a decode
// + scale + encode. The files are in the page cache for all of them; every run starts with an
// empty destination folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CameraPhotos.h"
#include "MainWindowBench.h"
#include "app/Module1.h"
#include "effects/ImageEffects.h"
#include "framework/core/Picture.h"
#include "framework/ui/Application.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"
#include "photolist/PhotoList.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 100;
constexpr int kDistinct = 20;  // each written five times under other names

fs::path g_photos, g_dest;
std::vector<std::string> g_files;
double g_bytes = 0;

void WritePhotos() {
  g_files = benchphotos::WriteRepeatedPhotos(g_photos, kPhotos, kDistinct);
  for (const std::string& file : g_files) g_bytes += static_cast<double>(fs::file_size(file));
}

void EmptyDestination() {
  fs::remove_all(g_dest);
  fs::create_directories(g_dest);
}

void Report(benchmark::State& state) {
  state.counters["s_per_photo"] = benchmark::Counter(static_cast<double>(state.iterations() * kPhotos),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["MB_per_s"] =
      benchmark::Counter(g_bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void PeakMemory(benchmark::State& state) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

Window1& W() { return Window1::instance(); }

// The copy options: format row, resize, sizes 1280 x 720 (a 4:3 photo becomes 1280 x 960).
void Options(int formatRow, bool resize) {
  W().Control<fw::CheckBox>("CheckBox9").SetValue(false);
  W().Control<fw::CheckBox>("CheckBox10").SetValue(false);
  W().Control<fw::PopupMenu>("PopupMenu7").SetListIndex(formatRow);
  W().Control<fw::CheckBox>("CheckBox10").SetValue(resize);
  W().Control<fw::EditField>("video_width1").SetText("1280");
  W().Control<fw::EditField>("video_height1").SetText("720");
  W().Control<fw::EditField>("Change_name").SetText("%S");
}

// One press of "Copier" into the empty destination.
void RunCopy(benchmark::State& state, bool exporterDialog) {
  state.PauseTiming();
  EmptyDestination();
  fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(g_dest.string()));
  if (exporterDialog) fw::DialogScript::Queue(fw::DialogAnswer::Cancel());
  state.ResumeTiming();
  W().Control<fw::BevelButton>("BevelButton12").Push();
  if (fw::DialogScript::Pending() != 0 || std::distance(fs::directory_iterator(g_dest), fs::directory_iterator()) != kPhotos)
    state.SkipWithError("the run did not copy every photo");
}

// ---- copies as they are

void BM_CopyRunAsTheyAre(benchmark::State& state) {
  Options(0, false);
  for (auto _ : state) RunCopy(state, false);
  Report(state);
}
BENCHMARK(BM_CopyRunAsTheyAre)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The plain file copy, with and without flushing each file to the disk (the run flushes: a copy
// it reports done is on the disk).
void BareCopy(benchmark::State& state, bool flush) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyDestination();
    state.ResumeTiming();
    for (const std::string& file : g_files) {
      const fs::path to = g_dest / fs::path(file).filename();
      fs::copy_file(file, to);
      if (flush) {
        const int fd = ::open(to.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
      }
    }
  }
  Report(state);
}
void BM_BareFileCopy(benchmark::State& state) { BareCopy(state, false); }
void BM_BareFileCopyFlushed(benchmark::State& state) { BareCopy(state, true); }
BENCHMARK(BM_BareFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BareFileCopyFlushed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// ---- resized to 1280 x 960 JPEGs

void BM_CopyRunResizedJpeg(benchmark::State& state) {
  Options(1, true);
  for (auto _ : state) RunCopy(state, true);
  Report(state);
  PeakMemory(state);
}
BENCHMARK(BM_CopyRunResizedJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// Decode (at the decoder's reduced scale that still covers 1280 x 960, as the run does, or in
// full), scale to 1280 x 960, encode at the run's JPEG quality.
void BareConvert(benchmark::State& state, bool reduced) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyDestination();
    state.ResumeTiming();
    for (const std::string& file : g_files) {
      const fw::Picture decoded = reduced ? fw::Picture::OpenReduced(file, 1280, 960) : fw::Picture::Open(file);
      const fw::Picture scaled = ImageEffects::ScalePicture(decoded, 1280, 960);
      if (!scaled.Save((g_dest / fs::path(file).filename()).string(), "jpg", 75)) state.SkipWithError("save failed");
    }
  }
  Report(state);
}
void BM_BareReducedDecodeScaleEncode(benchmark::State& state) { BareConvert(state, true); }
void BM_BareFullDecodeScaleEncode(benchmark::State& state) { BareConvert(state, false); }
BENCHMARK(BM_BareReducedDecodeScaleEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_BareFullDecodeScaleEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path root = fs::temp_directory_path() / ("photo-copy-bench-" + std::to_string(getpid()));
  g_photos = root / "photos";
  g_dest = root / "dest";
  fs::create_directories(g_photos);
  fs::create_directories(root / "config");
  fs::create_directories(root / "bin");
  // The main window keeps its settings and the log here, and finds no encoder to ask.
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("PATH", (root / "bin").c_str(), 1);
  return benchmain::RunWithMainWindow(argc, argv, root, [] {
    WritePhotos();
    fw::ListBox& list = W().Control<fw::ListBox>("Listbox1");
    for (const std::string& file : g_files) Module1::add_picture(list, file, 0);
  });
}
