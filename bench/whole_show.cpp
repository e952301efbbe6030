// The whole show as a user makes it: a folder of camera JPEGs imported into the photo list,
// then the slideshow movie built at 1920 x 1080 by the program's own movie builder (4 s
// slides, 1.2 s transitions alternating a cross-fade and a wipe, 25 fps). This is the
// program's side of bench/compare-filtergraph.py, which runs ffmpeg's own filter graph on the
// same photos in the same run.
//
//   bench_whole_show --write-photos DIR COUNT   writes COUNT camera-like photos into DIR
//   WHOLE_SHOW_PHOTOS=DIR bench_whole_show      imports DIR and builds its movie once
//   WHOLE_SHOW_KEEP=FILE                         keeps a copy of the movie there
//
// Without WHOLE_SHOW_PHOTOS, 20 photos are written into a scratch folder first. The counters
// give the import's and the build's seconds, the frames of the movie and the process's peak
// memory (the writing of the photos, when it happens, counts in that peak).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CameraPhotos.h"
#include "MainWindowBench.h"
#include "app/Module1.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/MovieBuilder.h"
#include "movie/Tables.h"
#include "photolist/PhotoList.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kSlideFrames = 100, kTransitionFrames = 30;
// The wipe of the show: the second picture comes in from the left edge.
constexpr int kWipe = 1;

std::filesystem::path g_photos;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_WholeShow(benchmark::State& state) {
  Window1& win = Window1::instance();
  fw::ListBox& list = win.Control<fw::ListBox>("Listbox1");
  win.Control<fw::EditField>("video_width").SetText(std::to_string(kW));
  win.Control<fw::EditField>("video_height").SetText(std::to_string(kH));
  double importSeconds = 0, buildSeconds = 0;
  std::int64_t frames = 0;
  double fileBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    list.DeleteAllRows();
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(g_photos.string()));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    Module1::import_dir();
    importSeconds = Seconds(start);
    for (int i = 0; i < list.ListCount(); ++i) {
      Module1::photo p = list.CellTag(i, 1).As<Module1::photo>();
      p.duration = kSlideFrames;
      p.transition = i % 2 == 0 ? 0 : kWipe;
      p.duration_transition = kTransitionFrames;
      list.SetCellTag(i, 1, p);
      list.SetCellCheck(i, 0, true);
    }
    const auto building = std::chrono::steady_clock::now();
    if (!Module1::Make_Quicktime(kW, kH, 25.0)) state.SkipWithError("the movie build failed");
    buildSeconds = Seconds(building);
    state.PauseTiming();
    const auto file = movie::TemporaryMovie("Movietemp");
    const fw::EditableMovie made = file ? fw::OpenEditableMovie(file->NativePath()) : fw::EditableMovie();
    frames = made ? made.VideoTrack(1).FrameCount() : 0;
    std::error_code ec;
    if (const char* keep = std::getenv("WHOLE_SHOW_KEEP"); keep && file)
      std::filesystem::copy_file(file->NativePath(), keep, std::filesystem::copy_options::overwrite_existing, ec);
    fileBytes = file ? static_cast<double>(std::filesystem::file_size(file->NativePath(), ec)) : 0;
    state.ResumeTiming();
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["photos"] = list.ListCount();
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["import_s"] = importSeconds;
  state.counters["build_s"] = buildSeconds;
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeShow)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-photos") == 0) {
    benchphotos::WriteCameraPhotos(argv[2], std::atoi(argv[3]));
    return 0;
  }
  const std::filesystem::path root = benchmain::MakeScratchRoot("whole-show-bench");
  if (const char* dir = std::getenv("WHOLE_SHOW_PHOTOS")) {
    g_photos = dir;
  } else {
    g_photos = root / "photos";
    benchphotos::WriteCameraPhotos(g_photos, 20);
  }
  return benchmain::RunWithMainWindow(argc, argv, root, [] { Window1::instance(); });
}
