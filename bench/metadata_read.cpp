// Reading the metadata of a camera's JPEG (Exif with a SubIFD and a maker note, IPTC, XMP) from a
// file in the page cache. The cost must stay under 50 microseconds and must not grow with the
// size of the picture: the reader stops at the start of the image data.

#include <benchmark/benchmark.h>

#include "../tests/metadata/MetadataFixtures.h"
#include "metadata/ExifCache.h"
#include "metadata/ExifInfo.h"

namespace {

void BM_ReadCameraJpeg(benchmark::State& state) {
  const fixtures::Bytes photo = fixtures::CameraJpeg(static_cast<std::size_t>(state.range(0)));
  fixtures::TempFile file(photo);
  {
    ExifInfo warm;  // brings the file into the page cache
    warm.ProcessFile(file.Path());
    if (warm.ExifDict.Value("Orientation") != "90 deg CCW" ||
        warm.IPTCDict.Value("Keywords").empty() || warm.XMPMetadata.empty()) {
      state.SkipWithError("the fixture was not read");
      return;
    }
  }
  for (auto _ : state) {
    ExifInfo info;
    info.ProcessFile(file.Path());
    benchmark::DoNotOptimize(info.ExifDict.Count());
  }
  state.counters["file_MB"] = static_cast<double>(photo.size()) / 1e6;
}
// A small JPEG and one of a 24-megapixel camera.
BENCHMARK(BM_ReadCameraJpeg)->Arg(200 << 10)->Arg(12 << 20)->Unit(benchmark::kMicrosecond);

void BM_ReadCameraJpegFromMemory(benchmark::State& state) {
  const fixtures::Bytes photo = fixtures::CameraJpeg(200 << 10);
  for (auto _ : state) {
    ExifInfo info;
    info.ProcessBytes(photo.data(), photo.size(), "photo.jpg");
    benchmark::DoNotOptimize(info.ExifDict.Count());
  }
}
BENCHMARK(BM_ReadCameraJpegFromMemory)->Unit(benchmark::kMicrosecond);

void BM_ExifCacheHit(benchmark::State& state) {
  fixtures::TempFile file(fixtures::CameraJpeg(200 << 10));
  ExifCache::Get(file.Path());
  for (auto _ : state) benchmark::DoNotOptimize(ExifCache::Get(file.Path()));
  ExifCache::Clear();
}
BENCHMARK(BM_ExifCacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
