// Reading small hostile picture files as the program reads any photo: the size in the header,
// the import's thumbnail decode, the full decode. A 64 x 64 PNG carrying 2,000 (or 200) text
// chunks of 1 MiB each once compressed, a 2.4 MB progressive JPEG of 200,000 scans, and files of
// a few hundred bytes whose header declares hundreds of megapixels (JPEGs patched from a 16 x 16
// one, a BMP with no more than its header), alone and eight at once on the layer's workers as the
// import reads them. Each must be read (or refused) in well under a second and a few megabytes;
// `peak_MB` is the process's peak resident memory after the benchmark (run one benchmark per
// process to read it alone). Ordinary photos of the same formats are timed beside them.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/framework/HostilePictures.h"
#include "framework/core/Parallel.h"
#include "framework/core/Picture.h"

namespace {

class TempFile {
 public:
  explicit TempFile(const std::string& bytes, const char* extension) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/bench_hostile_" + std::to_string(::getpid()) + extension;
    ok_ = hostile::WriteBytes(path_, bytes);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

double PeakMegabytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

enum Road { Size = 0, Thumbnail = 1, Full = 2 };

void Read(benchmark::State& state, const std::string& bytes, const char* extension) {
  const TempFile file(bytes, extension);
  if (!file.Ok()) {
    state.SkipWithError("cannot write the file");
    return;
  }
  const auto road = static_cast<Road>(state.range(0));
  for (auto _ : state) {
    int w = 0, h = 0;
    bool read = false;
    switch (road) {
      case Size: read = fw::Picture::ImageSize(file.Path(), w, h); break;
      case Thumbnail: read = !fw::Picture::OpenReduced(file.Path(), 360, 360).IsNull(); break;
      case Full: read = !fw::Picture::Open(file.Path()).IsNull(); break;
    }
    benchmark::DoNotOptimize(read);
    state.counters["read"] = read ? 1 : 0;
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_MB"] = PeakMegabytes();
}

void BM_TextBombPng(benchmark::State& state) {
  Read(state, hostile::TextBombPng(64, 64, 0x3366CC, static_cast<int>(state.range(1)), 1 << 20), ".png");
}
// Arguments: the road (0 size, 1 thumbnail, 2 full), the number of 1 MiB text chunks.
BENCHMARK(BM_TextBombPng)
    ->ArgsProduct({{Size, Thumbnail, Full}, {200, 2000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ManyScansJpeg(benchmark::State& state) {
  Read(state, hostile::ManyScansJpeg(1024, 1024, 0x3366CC, 200000), ".jpg");
}
BENCHMARK(BM_ManyScansJpeg)->Arg(Size)->Arg(Thumbnail)->Arg(Full)->Unit(benchmark::kMillisecond)->Iterations(1);

enum Declared { Progressive30000x13000, Progressive100Scans, ProgressiveCmyk, Baseline, Bmp };

std::string DeclaredFile(Declared kind) {
  switch (kind) {
    case Progressive30000x13000:
      return hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, 0x3366CC), 30000, 13000);
    case Progressive100Scans:
      return hostile::DeclaredSizeJpeg(hostile::ManyScansJpeg(16, 16, 0x3366CC, 100), 20000, 20000);
    case ProgressiveCmyk:
      return hostile::DeclaredSizeJpeg(hostile::ProgressiveJpeg(16, 16, 0x3366CC, hostile::JpegKind::Cmyk), 20000,
                                       20000);
    case Baseline: return hostile::DeclaredSizeJpeg(hostile::PlainJpeg(16, 16, 0x3366CC), 20000, 20000);
    case Bmp: return hostile::DeclaredSizeBmp(48, -4653031, 213);
  }
  return {};
}

// Arguments: the road, the file (Declared).
void BM_DeclaredSize(benchmark::State& state) {
  const auto kind = static_cast<Declared>(state.range(1));
  Read(state, DeclaredFile(kind), kind == Bmp ? ".bmp" : ".jpg");
}
BENCHMARK(BM_DeclaredSize)
    ->ArgsProduct({{Size, Thumbnail, Full}, {Progressive30000x13000, Progressive100Scans, ProgressiveCmyk, Baseline, Bmp}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Eight copies of the progressive 30000 x 13000 file, their thumbnails read at once on the
// layer's workers, as a folder import reads them.
void BM_DeclaredSizeEightAtOnce(benchmark::State& state) {
  const std::string bytes = DeclaredFile(Progressive30000x13000);
  std::vector<std::unique_ptr<TempFile>> files;
  for (int i = 0; i < 8; ++i) files.push_back(std::make_unique<TempFile>(bytes, (std::to_string(i) + ".jpg").c_str()));
  for (auto _ : state) {
    std::atomic<int> read{0};
    fw::ParallelBands(8, [&](int k) {
      if (!fw::Picture::OpenReduced(files[static_cast<std::size_t>(k)]->Path(), 360, 360).IsNull()) ++read;
    });
    state.counters["read"] = read.load();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_DeclaredSizeEightAtOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ordinary photos: a progressive 12-megapixel JPEG and a 12-megapixel PNG.
void BM_ProgressiveJpeg(benchmark::State& state) {
  Read(state, hostile::ProgressiveJpeg(4000, 3000, 0x3366CC), ".jpg");
}
BENCHMARK(BM_ProgressiveJpeg)->Arg(Size)->Arg(Thumbnail)->Arg(Full)->Unit(benchmark::kMillisecond);

void BM_Png(benchmark::State& state) { Read(state, hostile::TextBombPng(4000, 3000, 0x3366CC, 0, 0), ".png"); }
BENCHMARK(BM_Png)->Arg(Size)->Arg(Thumbnail)->Arg(Full)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
