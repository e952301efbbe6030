// Building a slideshow movie through the movie layer, as the movie builder drives it:
// generated 1920 x 1080 slides of 100 frames each, 30-frame transitions between them (every
// other one a cross-fade, the rest SMPTE patterns of all four families), and a WAV sound
// track cut at the video's end. Reports the seconds of movie built per second of work and
// the process's peak memory; only the current and the next slide are ever held.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/movie/Movie.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kSlideFrames = 100, kTransitionFrames = 30;

// A slide with some detail for the compressor: a gradient in the slide's own hue with a grid.
fw::Picture MakeSlide(int index) {
  fw::Picture p(kW, kH);
  const int r0 = (index * 67) % 200, g0 = (index * 131) % 200, b0 = (index * 29) % 200;
  for (int y = 0; y < kH; ++y) {
    std::uint32_t* row = p.ScanLine(y);
    const int gy = y * 55 / kH;
    for (int x = 0; x < kW; ++x) {
      const bool line = (x % 120) < 3 || (y % 120) < 3;
      const int r = line ? 255 : r0 + x * 55 / kW;
      const int g = line ? 255 : g0 + gy;
      const int b = line ? 255 : b0 + ((x + y) & 31);
      row[x] = 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
               (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
    }
  }
  return p;
}

bool WriteWav(const std::string& path, int seconds) {
  const int rate = 44100, channels = 2;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::uint32_t data = static_cast<std::uint32_t>(seconds) * rate * channels * 2;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(channels * 2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  std::vector<std::int16_t> second(static_cast<std::size_t>(rate) * channels);
  for (int i = 0; i < rate; ++i)
    second[2 * i] = second[2 * i + 1] =
        static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440.0 * i / rate));
  for (int s = 0; s < seconds; ++s) std::fwrite(second.data(), 2, second.size(), f);
  return std::fclose(f) == 0;
}

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_MovieBuild(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/maravel-bench-movie-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string wav = dir + "/music.wav";
  // Longer than any movie built here, so the track is cut at the video's end.
  if (!WriteWav(wav, slides * 6)) state.SkipWithError("cannot write the music");
  const std::vector<int> patterns = {1, 101, 201, 301, 47, 119, 225, 344, 73, 128};
  double movieSeconds = 0, closeSeconds = 0;
  std::int64_t fileBytes = 0;
  for (auto _ : state) {
    const std::string path = dir + "/Movietemp";
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(kW, kH, 25.0);
    fw::Picture pic = MakeSlide(0);
    for (int i = 0; i < slides; ++i) {
      for (int f = 0; f < kSlideFrames; ++f) vt.AppendPicture(pic);
      if (i + 1 == slides) break;
      fw::Picture next = MakeSlide(i + 1);
      const fw::QTEffect effect =
          i % 2 == 0 ? fw::GetQTCrossFadeEffect()
                     : fw::GetQTSMPTEEffect(patterns[static_cast<std::size_t>(i / 2) % patterns.size()]);
      fw::QTEffectSequence seq(effect, pic, next, kTransitionFrames);
      for (int j = 1; j <= kTransitionFrames; ++j) {
        seq.SetFrame(j);
        vt.AppendPicture(seq.Image());
      }
      pic = next;
    }
    fw::QTSoundTrack st = m.NewSoundTrack();
    fw::EditableMovie music = fw::OpenEditableMovie(wav);
    const double V = vt.TimeDuration() * (1.0 / vt.TimeScale());
    const double M = music.Duration(), S = st.Duration();
    st.AppendSoundTrackSegment(music.SoundTrack(1), 0.0, M + S < V ? M : V - S, true, true);
    const auto closing = std::chrono::steady_clock::now();
    if (!m.Close()) state.SkipWithError(m.LastError().c_str());
    closeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    movieSeconds = V;
    fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  state.counters["movie_s"] = movieSeconds;
  state.counters["movie_s_per_s"] =
      benchmark::Counter(movieSeconds * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["close_s"] = closeSeconds;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["file_MB"] = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_MovieBuild)->Arg(5)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The longest slide a duration allows (99:59:59:24, 8,999,999 frames): one picture appended
// that many times, as the builder appends a slide. What it costs per frame is the movie's
// index; reported as the peak memory it added per frame (run it alone: the peak is the
// process's) and the file's bytes per frame.
void BM_LongestSlide(benchmark::State& state) {
  const std::int64_t frames = state.range(0);
  char tmpl[] = "/tmp/maravel-bench-longest-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const fw::Picture pic = MakeSlide(0);
  const double before = PeakMegabytes();
  double appendSeconds = 0, closeSeconds = 0;
  std::int64_t fileBytes = 0;
  for (auto _ : state) {
    const std::string path = dir + "/Movietemp";
    fw::EditableMovie m = fw::CreateMovie(path);
    fw::QTVideoTrack vt = m.NewVideoTrack(kW, kH, 25.0);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t f = 0; f < frames; ++f) vt.AppendPicture(pic);
    const auto closing = std::chrono::steady_clock::now();
    if (!m.Close()) state.SkipWithError(m.LastError().c_str());
    appendSeconds = std::chrono::duration<double>(closing - start).count();
    closeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  state.counters["append_s"] = appendSeconds;
  state.counters["close_s"] = closeSeconds;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["added_B_per_frame"] = (PeakMegabytes() - before) * 1024.0 * 1024.0 / static_cast<double>(frames);
  state.counters["file_B_per_frame"] = static_cast<double>(fileBytes) / static_cast<double>(frames);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_LongestSlide)->Arg(8999999)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
