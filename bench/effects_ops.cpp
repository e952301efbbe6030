// Every picture operation on a 1920 x 1080 and a 6000 x 4000 picture, beside a plain copy of
// the same buffer (the yardstick for the targets: tone maps, invert, grey, flips and quarter
// turns within 3x of the copy; the radius 10 blur within 25x; fitting 6000 x 4000 into
// 1920 x 1080 within 4x of the 6000 x 4000 copy).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <malloc.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "effects/ImageEffects.h"
#include "effects/Internal.h"

namespace IE = ImageEffects;

namespace {

// A photo-like picture: smooth gradients with some noise, so nothing is a flat fill.
const fw::Picture& photo(int which) {
  static std::map<int, fw::Picture> cache;
  auto it = cache.find(which);
  if (it != cache.end()) return it->second;
  const int w = which == 0 ? 1920 : 6000, h = which == 0 ? 1080 : 4000;
  fw::Picture p(w, h);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t r = (x * 255 / w + (seed >> 28)) & 0xFF;
      const std::uint32_t g = (y * 255 / h + (seed >> 24 & 15)) & 0xFF;
      const std::uint32_t b = ((x + y) * 255 / (w + h)) & 0xFF;
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  return cache.emplace(which, p).first->second;
}

fw::Picture copyOf(const fw::Picture& p) {
  fw::Picture c(p.Width(), p.Height());
  c.Graphics().DrawPicture(p, 0, 0);
  return c;
}

void setBytes(benchmark::State& state, const fw::Picture& p) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * p.Width() * p.Height() * 4);
  state.SetLabel(std::to_string(p.Width()) + "x" + std::to_string(p.Height()));
}

// The yardstick: every row of the picture copied into another of the same size.
void BM_PlainCopy(benchmark::State& state) {
  const fw::Picture& src = photo(static_cast<int>(state.range(0)));
  fw::Picture dst(src.Width(), src.Height());
  for (auto _ : state) {
    for (int y = 0; y < src.Height(); ++y)
      std::memcpy(dst.ScanLine(y), src.ScanLine(y), static_cast<std::size_t>(src.Width()) * 4);
    benchmark::DoNotOptimize(dst.ScanLine(0));
  }
  setBytes(state, src);
}

template <void (*Op)(fw::Picture&)>
void inPlace(benchmark::State& state) {
  fw::Picture p = copyOf(photo(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    Op(p);
    benchmark::DoNotOptimize(p.ScanLine(0));
  }
  setBytes(state, p);
}

template <fw::Picture (*Op)(const fw::Picture&)>
void makesNew(benchmark::State& state) {
  const fw::Picture& src = photo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    fw::Picture r = Op(src);
    benchmark::DoNotOptimize(r.ScanLine(0));
  }
  setBytes(state, src);
}

void invert(fw::Picture& p) { IE::Invert(p); }
void greyInPlace(fw::Picture& p) { IE::Greyscale(p); }
void brightness(fw::Picture& p) { IE::Brightness(p, 30); }
void contrast(fw::Picture& p) { IE::Contrast(p, 40.0, 112); }
void exposure(fw::Picture& p) { IE::Exposure(p, 25); }
void flipH(fw::Picture& p) { IE::Flip(p, 1, 0); }
void flipV(fw::Picture& p) { IE::Flip(p, 0, 1); }
void flipHV(fw::Picture& p) { IE::Flip(p, 1, 1); }

fw::Picture greyCopy(const fw::Picture& p) { return IE::Greyscale(p); }
fw::Picture copy(const fw::Picture& p) { return IE::Utility_CopyPicture(p); }
fw::Picture turn90(const fw::Picture& p) { return IE::Rotate(p, 90, 0, 1); }
fw::Picture turn270(const fw::Picture& p) { return IE::Rotate(p, 270, 0, 1); }
fw::Picture turn180(const fw::Picture& p) { return IE::Rotate(p, 180, 0, 1); }
fw::Picture turn10(const fw::Picture& p) { return IE::Rotate(p, 10, 0, 1); }
fw::Picture turn45(const fw::Picture& p) { return IE::Rotate(p, 45, 0, 1); }
fw::Picture blur10Type1(const fw::Picture& p) { return IE::Blur(p, 10, 1); }
fw::Picture blur10Type0(const fw::Picture& p) { return IE::Blur(p, 10, 0); }
fw::Picture fitInto1080(const fw::Picture& p) { return IE::Resize(p, 1920, 1080, 2); }
fw::Picture scaleTo1080(const fw::Picture& p) {
  // As slide rendering fits a photo to the frame.
  const double ratio = static_cast<double>(p.Width()) / p.Height();
  return IE::ScalePicture(p, 1920, IE::ToInt(1920 / ratio));
}
fw::Picture zoom50(const fw::Picture& p) { return IE::Resize(p, 50.0, 1, false); }
fw::Picture zoom33(const fw::Picture& p) { return IE::Resize(p, 33.0, 1, false); }
fw::Picture zoom10(const fw::Picture& p) { return IE::Resize(p, 10.0, 1, false); }
fw::Picture zoom150(const fw::Picture& p) { return IE::Resize(p, 150.0, 1, false); }
fw::Picture exactSize(const fw::Picture& p) { return IE::Resize(p, p.Width() / 2 * 2 - 2, p.Height() + 2, 0); }
fw::Picture crop(const fw::Picture& p) { return IE::Crop(p, 10, 5, 10, 5); }
fw::Picture cropAlignCut(const fw::Picture& p) { return IE::CropAlign(p, 1440, 900, 0, 0, 1, 0); }
fw::Picture cropAlignPad(const fw::Picture& p) {
  return IE::CropAlign(p, p.Width() + 100, p.Height() + 100, 0, 0, 1, 0);
}
fw::Picture frame(const fw::Picture& p) { return IE::Frame(p, 20, 0x336699); }
fw::Picture generator(const fw::Picture& p) { return IE::Generator_Basic(p.Width(), p.Height(), 0x336699); }
fw::Picture drawCentred(const fw::Picture& p) {
  fw::Picture canvas = IE::Generator_Basic(p.Width(), p.Height(), 0);
  IE::DrawPicture(canvas, p, 0.5, 0.5, 0, 0, 0);
  return canvas;
}
fw::Picture title(const fw::Picture& p) {
  fw::Picture c = copyOf(p);
  return IE::Text(c, "Vacances d'été\rBretagne 2023", 0xFFFFFF, 0, 50, 80, 6, 10, "Arial", true,
                  false, false, false, 1);
}

}  // namespace

#define SIZES ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_PlainCopy) SIZES;
BENCHMARK(inPlace<invert>)->Name("Invert") SIZES;
BENCHMARK(inPlace<greyInPlace>)->Name("Greyscale/in_place") SIZES;
BENCHMARK(makesNew<greyCopy>)->Name("Greyscale/copy") SIZES;
BENCHMARK(inPlace<brightness>)->Name("Brightness") SIZES;
BENCHMARK(inPlace<contrast>)->Name("Contrast") SIZES;
BENCHMARK(inPlace<exposure>)->Name("Exposure") SIZES;
BENCHMARK(inPlace<flipH>)->Name("Flip/h") SIZES;
BENCHMARK(inPlace<flipV>)->Name("Flip/v") SIZES;
BENCHMARK(inPlace<flipHV>)->Name("Flip/hv") SIZES;
BENCHMARK(makesNew<turn90>)->Name("Rotate/90") SIZES;
BENCHMARK(makesNew<turn270>)->Name("Rotate/270") SIZES;
BENCHMARK(makesNew<turn180>)->Name("Rotate/180") SIZES;
BENCHMARK(makesNew<turn10>)->Name("Rotate/10") SIZES;
BENCHMARK(makesNew<turn45>)->Name("Rotate/45") SIZES;
BENCHMARK(makesNew<blur10Type1>)->Name("Blur/r10_type1") SIZES;
BENCHMARK(makesNew<blur10Type0>)->Name("Blur/r10_type0") SIZES;
BENCHMARK(makesNew<fitInto1080>)->Name("Resize/fit_1920x1080") SIZES;
BENCHMARK(makesNew<scaleTo1080>)->Name("ScalePicture/to_1920_wide") SIZES;
BENCHMARK(makesNew<zoom50>)->Name("Resize/50pc_draw") SIZES;
BENCHMARK(makesNew<zoom33>)->Name("Resize/33pc_rows") SIZES;
BENCHMARK(makesNew<zoom10>)->Name("Resize/10pc_nearest") SIZES;
BENCHMARK(makesNew<zoom150>)->Name("Resize/150pc_draw") SIZES;
BENCHMARK(makesNew<exactSize>)->Name("Resize/exact_size") SIZES;
BENCHMARK(makesNew<copy>)->Name("Utility_CopyPicture") SIZES;
BENCHMARK(makesNew<generator>)->Name("Generator_Basic") SIZES;
BENCHMARK(makesNew<frame>)->Name("Frame") SIZES;
BENCHMARK(makesNew<crop>)->Name("Crop") SIZES;
BENCHMARK(makesNew<cropAlignCut>)->Name("CropAlign/cut") SIZES;
BENCHMARK(makesNew<cropAlignPad>)->Name("CropAlign/pad") SIZES;
BENCHMARK(makesNew<drawCentred>)->Name("DrawPicture/own_size") SIZES;
BENCHMARK(makesNew<title>)->Name("Text/soft_shadow") SIZES;

// Titles need the application object for fonts.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Freed picture buffers stay with the process and are reused, as they would be in a long
  // rendering run that keeps them; otherwise each new 6000 x 4000 picture pays for fresh
  // pages (about 0.45 s on a virtual machine), which measures the host, not the code.
  // MARAVEL_BENCH_FRESH_PAGES=1 measures that cost instead.
  // MARAVEL_BENCH_ONE_THREAD=1 keeps every operation on one thread (the per-core cost).
  if (std::getenv("MARAVEL_BENCH_ONE_THREAD"))
    ImageEffects::detail::PixelsPerSlice() = std::int64_t{1} << 40;
  if (!std::getenv("MARAVEL_BENCH_FRESH_PAGES")) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
