// Importing photos into the photo list: 50 generated 12-megapixel JPEGs (4000 x 3000, with a
// camera's EXIF block) imported by the folder import, each becoming a row with its thumbnail
// and record; beside it, in the same run, a bare reduced-size decode of the same files (the
// least any import has to do). Both report the seconds per photo; the files are in the page
// cache for both.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CameraPhotos.h"
#include "MainWindowBench.h"
#include "app/Module1.h"
#include "framework/core/Picture.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"
#include "photolist/PhotoList.h"

namespace {

constexpr int kPhotos = 50;

std::filesystem::path g_dir;
std::vector<std::string> g_files;

void WritePhotos() {
  const int orientations[] = {1, 6, 8, 3, 1};
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = (g_dir / ("IMG_" + std::to_string(1000 + i) + ".JPG")).string();
    benchphotos::WriteCameraJpeg(i, orientations[i % 5], path, (g_dir / "writing.jpg").string());
    g_files.push_back(path);
  }
  std::filesystem::remove(g_dir / "writing.jpg");
}

void PerPhoto(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["s_per_photo"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPhotos),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The least an import can do: each file decoded at the smallest JPEG scale that still covers
// the thumbnail.
void BM_BareReducedDecode(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& file : g_files) {
      fw::Picture p = fw::Picture::OpenReduced(file, 360, 270);
      benchmark::DoNotOptimize(p);
      if (!p) state.SkipWithError("decode failed");
    }
  }
  PerPhoto(state);
  double bytes = 0;
  for (const std::string& file : g_files) bytes += static_cast<double>(std::filesystem::file_size(file));
  state.counters["file_MB"] = bytes / kPhotos / 1e6;
}
BENCHMARK(BM_BareReducedDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The folder import: rows, thumbnails, records, EXIF angle, the log, the progress bar and the
// window's repaints.
void BM_FolderImport(benchmark::State& state) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  for (auto _ : state) {
    state.PauseTiming();
    list.DeleteAllRows();
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(g_dir.string()));
    state.ResumeTiming();
    Module1::import_dir();
    if (list.ListCount() != kPhotos) state.SkipWithError("not every photo made a row");
  }
  PerPhoto(state);
}
BENCHMARK(BM_FolderImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One row at a time, without the import's turns of the event loop.
void BM_AddPicture(benchmark::State& state) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  for (auto _ : state) {
    state.PauseTiming();
    list.DeleteAllRows();
    state.ResumeTiming();
    for (const std::string& file : g_files) Module1::add_picture(list, file, 0);
  }
  PerPhoto(state);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_AddPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_dir = std::filesystem::temp_directory_path() / ("photolist-import-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir / "photos");
  std::filesystem::create_directories(g_dir / "config");
  std::filesystem::create_directories(g_dir / "bin");
  // The main window keeps its settings and the log here, and finds no encoder to ask.
  setenv("XDG_CONFIG_HOME", (g_dir / "config").c_str(), 1);
  setenv("PATH", (g_dir / "bin").c_str(), 1);
  const std::filesystem::path root = g_dir;
  g_dir = g_dir / "photos";
  return benchmain::RunWithMainWindow(argc, argv, root, [] {
    WritePhotos();
    Window1::instance();
  });
}
