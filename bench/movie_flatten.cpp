// The QuickTime export's compression of a built slideshow: three photo-like slides at 720 x 576
// held 100 frames each (the import's default duration) with two 30-frame cross-fades between
// them, 360 frames, written in each codec of the "Quicktime" tab. Cinepak is the slow one: a
// held slide is refined for a few frames and then its last refinement repeats, and the encoder
// works with three strips only.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/framework/movie_testing.h"
#include "framework/core/Picture.h"
#include "framework/movie/Movie.h"

namespace {

constexpr int kW = 720, kH = 576;
constexpr int kSlides = 3, kHeld = 100, kFade = 30;
std::filesystem::path g_dir;

fw::Picture Slide(int seed) { return movietest::Detailed(kW, kH, seed); }

std::string Source() {
  static const std::string path = [] {
    const std::string p = (g_dir / "Movietemp").string();
    fw::EditableMovie m = fw::CreateMovie(p);
    fw::QTVideoTrack vt = m.NewVideoTrack(kW, kH, 25.0);
    fw::Picture next = Slide(0);
    for (int s = 0; s < kSlides; ++s) {
      const fw::Picture shown = next;
      for (int i = 0; i < kHeld; ++i) vt.AppendPicture(shown);
      if (s + 1 == kSlides) break;
      next = Slide(s + 1);
      fw::QTEffectSequence fade(fw::GetQTCrossFadeEffect(), shown, next, kFade);
      for (int j = 1; j <= kFade; ++j) {
        fade.SetFrame(j);
        vt.AppendEffectFrame(fade);
      }
    }
    m.Close();
    return p;
  }();
  return path;
}

void BM_Flatten(benchmark::State& state, const char* type) {
  const std::string src = Source();
  const std::string dest = (g_dir / (std::string(type) + ".mov")).string();
  for (auto _ : state) {
    fw::EditableMovie m = fw::OpenEditableMovie(src);
    m.VideoTrack(1).SetCompressionType(type);
    if (!m.Flatten(dest, false, false, false)) state.SkipWithError(m.LastError().c_str());
  }
  state.counters["frames/s"] = benchmark::Counter(kSlides * kHeld + (kSlides - 1) * kFade,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_Flatten, cinepak, "cvid")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Flatten, h264, "avc1")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Flatten, mjpeg_a, "mjpa")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/maravel-bench-flatten-XXXXXX";
  g_dir = mkdtemp(tmpl);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
