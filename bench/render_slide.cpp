// Rendering a 12-megapixel JPEG into movie slides with one title, against a full-size decode of
// the same file in the same run. The slide decodes the file at the reduced scale that still
// covers its fit, and only the rows that land on the canvas; what is left is mostly the entropy
// decoding of the rows down to the last one shown, which no scale makes cheaper.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/Application.h"
#include "render/Render.h"

namespace {

std::string g_photo;

// A photo-like 4000 x 3000 picture: smooth gradients with some texture, saved as a JPEG of
// ordinary quality.
std::string MakePhoto() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(getpid()) + ".jpg")).string();
  fw::Picture pic(4000, 3000);
  for (int y = 0; y < 3000; ++y) {
    std::uint32_t* row = pic.ScanLine(y);
    for (int x = 0; x < 4000; ++x) {
      const int noise = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) >> 5) % 23);
      row[x] = 0xFF000000u | fw::RGB((x / 16 + noise) & 0xFF, (y / 12 + noise) & 0xFF, ((x + y) / 28) & 0xFF);
    }
  }
  pic.Save(path, "jpg", 90);
  return path;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Page faults per iteration: what a picture costs when its memory is new to the process.
void CountFaults(benchmark::State& state, long before) {
  state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                                benchmark::Counter::kAvgIterations);
}

Module1::photo SlideRecord() {
  Module1::photo p;
  p.resize = 100;
  p.text.Set(0, "Vacances %A^DejaVu Sans^8^50^85^255^255^255^0^0^0^2");
  return p;
}

void BM_FullDecode(benchmark::State& state) {
  const long faults = MinorFaults();
  for (auto _ : state) {
    fw::Picture pic = fw::Picture::Open(g_photo);
    benchmark::DoNotOptimize(pic);
    if (pic.Width() != 4000) state.SkipWithError("decode failed");
  }
  CountFaults(state, faults);
}

// The decode alone at the scale the 1920 x 1080 slide asks for (half size).
void BM_HalfDecode(benchmark::State& state) {
  const long faults = MinorFaults();
  for (auto _ : state) {
    fw::Picture pic = fw::Picture::OpenReduced(g_photo, 1920, 1440);
    benchmark::DoNotOptimize(pic);
    if (pic.Width() != 2000) state.SkipWithError("decode failed");
  }
  CountFaults(state, faults);
}

// Width, height and angle: a camera's portrait (turned by a quarter) is read turned as it is
// scaled to its fit, and decoded whole rather than only the rows on the canvas, which it fills
// from top to bottom.
void BM_Slide(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Module1::photo p = SlideRecord();
  p.angle = static_cast<double>(state.range(2));
  const long faults = MinorFaults();
  for (auto _ : state) {
    fw::Picture slide = Module1::Make_picture(g_photo, w, h, p, fw::Picture());
    benchmark::DoNotOptimize(slide);
    if (slide.Width() != w) state.SkipWithError("render failed");
  }
  CountFaults(state, faults);
}

BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HalfDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Slide)
    ->Args({720, 576, 0})
    ->Args({1920, 1080, 0})
    ->Args({720, 576, 90})
    ->Args({1920, 1080, 90})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fw::Application app(argc, argv);  // text drawing needs the platform up
  g_photo = MakePhoto();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_photo.c_str());
  return 0;
}
