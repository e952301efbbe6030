// Building the slideshow movie from 12-megapixel JPEGs at HD sizes: every slide rendered once,
// shown for 50 frames, then a 25-frame transition into the next one, every frame also drawn in
// the preview. Colour slides, which need no decoding, give the cost of the frames alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPhotos.h"
#include "app/Module1.h"
#include "framework/core/Picture.h"
#include "framework/ui/Application.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "movie/MovieBuilder.h"
#include "movie/Tables.h"

namespace {

constexpr int kPhotos = 6;
constexpr int kDuration = 50;
constexpr int kTransition = 25;
std::filesystem::path g_dir;
std::vector<std::string> g_photos;

void FillList(bool files) {
  fw::ListBox& list = Window1::instance().Control<fw::ListBox>("Listbox1");
  list.DeleteAllRows();
  for (int i = 0; i < kPhotos; ++i) {
    Module1::photo p;
    p.resize = 100;
    p.duration = kDuration;
    p.transition = i % 2 == 0 ? 0 : 101;  // cross-fade and an iris
    p.duration_transition = kTransition;
    if (files) {
      p.shellpath.Set(g_photos[static_cast<std::size_t>(i)]);
    } else {
      p.slidekind = 1;
      p.background = fw::RGB(40 * i, 200 - 30 * i, 90);
    }
    list.AddRow("");
    list.SetCellCheck(list.LastIndex(), 0, true);
    list.SetCellTag(list.LastIndex(), 1, p);
  }
}

void BM_BuildMovie(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool files = state.range(2) != 0;
  Window1& win = Window1::instance();
  win.Control<fw::EditField>("video_width").SetText(std::to_string(w));
  win.Control<fw::EditField>("video_height").SetText(std::to_string(h));
  FillList(files);
  for (auto _ : state) {
    if (!Module1::Make_Quicktime(w, h, 25.0)) state.SkipWithError("build failed");
  }
  const double frames = kPhotos * kDuration + (kPhotos - 1) * kTransition;
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(files ? "12 MP JPEG photos" : "colour slides");
}

BENCHMARK(BM_BuildMovie)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_dir = std::filesystem::temp_directory_path() / ("movie-assembly-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir / "config");
  // The main window reads and writes its settings here, not in the user's folder.
  setenv("XDG_CONFIG_HOME", (g_dir / "config").c_str(), 1);
  fw::Application app(argc, argv);
  app.Start();
  Module1::smpte_init();
  for (int i = 0; i < kPhotos; ++i) g_photos.push_back(benchphotos::MakeCameraPhoto(g_dir, i));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Window1* w = Window1::existing()) w->Close();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
