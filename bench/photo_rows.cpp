// The photo rows as the list grows: the process's peak memory when a folder of photos is
// imported and when a project of many photos is opened, and the time to paint a screenful of
// rows in the main window's photo list (the program's own row drawing).
//
//   bench_photo_rows --write-photos DIR COUNT   writes COUNT distinct camera-like photos
//                                               (4000 x 3000 JPEGs with EXIF, IMG_1000.jpg ...)
//                                               into DIR, on four threads
//   PHOTO_ROWS_PHOTOS=DIR bench_photo_rows --benchmark_filter=BM_OpenProject/9000
//
// The photos of DIR serve every benchmark: a folder import of N photos imports N links to them
// (photo i is DIR's photo i modulo its count), and a project of N photos names them in turn, so
// with fewer distinct photos than rows some rows are made from the same file (each row still
// decodes its file and keeps its own thumbnail). Without PHOTO_ROWS_PHOTOS, 40 photos are
// written into a scratch folder first.
//
// peak_MB is the peak resident size of the whole process (getrusage's ru_maxrss, as
// /usr/bin/time -v reports it): run each memory benchmark alone, in its own process, or the
// figure is that of the largest before it. start_MB is the resident size when the benchmark
// starts (window open, list empty) and row_KB the growth from there to the peak, per row;
// thumb_KB is what a row's packed thumbnail takes.
//
// The painting benchmarks draw the list's visible rows into a picture (the list's viewport
// grabbed, as a repaint does) with 300 rows made from the photos, one in five turned by 90, 180
// or 270 degrees: "scrolled" jumps to rows far from the last ones before each paint (rows not
// drawn for a while), "step" scrolls by 97 pixels each time (a wheel turn), "again" repaints the
// same rows (a selection or hover).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraPhotos.h"
#include "MainWindowBench.h"
#include "app/Module1.h"
#include "framework/core/PackedPicture.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/ListBox.h"
#include "mainwindow/Window1.h"
#include "persist/Project.h"
#include "photolist/PhotoList.h"

namespace {

std::filesystem::path g_root;
std::vector<std::string> g_photos;

void FindPhotos(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".jpg") g_photos.push_back(e.path().string());
  std::sort(g_photos.begin(), g_photos.end());
}

double PeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

fw::ListBox& Rows() { return Window1::instance().Control<fw::ListBox>("Listbox1"); }

void MemoryCounters(benchmark::State& state, double startMB, int rows) {
  const double peak = PeakMB();
  state.counters["rows"] = rows;
  state.counters["start_MB"] = startMB;
  state.counters["peak_MB"] = peak;
  state.counters["row_KB"] = rows > 0 ? (peak - startMB) * 1024.0 / rows : 0.0;
  double packed = 0;
  for (int r = 0; r < rows; ++r)
    if (const auto* t = Rows().CellTag(r, 0).TryAs<fw::PackedPicture>()) packed += static_cast<double>(t->ByteSize());
  state.counters["thumb_KB"] = rows > 0 ? packed / 1024.0 / rows : 0.0;
}

// A folder of N photos imported by the folder import (the type popup on "Auto").
void BM_FolderImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path folder = g_root / ("folder" + std::to_string(n));
  std::filesystem::create_directories(folder);
  for (int i = 0; i < n; ++i)
    std::filesystem::create_hard_link(g_photos[static_cast<std::size_t>(i) % g_photos.size()],
                                      folder / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
  Rows().DeleteAllRows();
  const double start = ResidentMB();
  for (auto _ : state) {
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath(folder.string()));
    Module1::import_dir();
  }
  if (Rows().ListCount() != n) state.SkipWithError("not every photo made a row");
  MemoryCounters(state, start, Rows().ListCount());
}
BENCHMARK(BM_FolderImport)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A project file of N photos as the program saves one: the image element of a row saved by the
// program (every setting, an event, a place, a transition and a title) once per photo, with
// photo i's path and name.
void WriteProject(const std::filesystem::path& file, int n) {
  fw::ListBox& list = Rows();
  list.DeleteAllRows();
  Module1::add_picture(list, g_photos[0], 0);
  Module1::photo p = PhotoList::Record(list, 0);
  p.evenement.Set("Voyage en Italie");
  p.lieu.Set("Florence");
  p.transition = 1;
  p.text.Set(0, "Photo^Arial^10^50^50^255^255^255^255^0^0^0");
  PhotoList::StoreRecord(list, 0, p);
  const std::string saved = persist::ProjectDocument().ToString();
  list.DeleteAllRows();
  const std::size_t first = saved.find("<image "), last = saved.find("</image>") + std::strlen("</image>");
  const std::string image = saved.substr(first, last - first);
  const std::string name = std::filesystem::path(g_photos[0]).filename().string();
  std::ofstream out(file);
  out << Replaced(saved.substr(0, first), "nombre=\"1\"", "nombre=\"" + std::to_string(n) + "\"");
  for (int i = 0; i < n; ++i) {
    const std::string& path = g_photos[static_cast<std::size_t>(i) % g_photos.size()];
    std::string one = Replaced(image, "index=\"0\"", "index=\"" + std::to_string(i) + "\"");
    one = Replaced(Replaced(one, g_photos[0], path), name, std::filesystem::path(path).filename().string());
    out << one << "\n";
  }
  out << saved.substr(last);
}

void BM_OpenProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path file = g_root / ("project" + std::to_string(n) + ".xml");
  WriteProject(file, n);
  Rows().DeleteAllRows();
  const double start = ResidentMB();
  for (auto _ : state) {
    if (!persist::OpenProject(fw::FolderItem(file.string()))) state.SkipWithError("the project did not open");
  }
  if (Rows().ListCount() != n) state.SkipWithError("not every photo made a row");
  MemoryCounters(state, start, Rows().ListCount());
}
BENCHMARK(BM_OpenProject)->Arg(2000)->Arg(9000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// ---- painting

constexpr int kPaintRows = 300;

void FillPaintRows() {
  fw::ListBox& list = Rows();
  if (list.ListCount() == kPaintRows) return;
  list.DeleteAllRows();
  list.SetListIndex(-1);
  const double angles[] = {0, 90, 0, 270, 0, 180};
  for (int i = 0; i < kPaintRows; ++i) {
    Module1::add_picture(list, g_photos[static_cast<std::size_t>(i) % g_photos.size()], 0);
    Module1::photo p = PhotoList::Record(list, list.LastIndex());
    p.angle = angles[i % 6];
    PhotoList::StoreRecord(list, list.LastIndex(), p);
  }
}

enum class Scroll { Far, Step, Again };

void Paint(benchmark::State& state, Scroll how) {
  FillPaintRows();
  fw::ListBox& list = Rows();
  list.SetDefaultRowHeight(static_cast<int>(state.range(0)));
  auto* area = static_cast<QAbstractScrollArea*>(list.Widget());
  QWidget* viewport = area->viewport();
  QScrollBar* bar = area->verticalScrollBar();
  const int most = std::max(1, bar->maximum());
  // Every row drawn once, as a user's first scroll through the list does.
  for (int v = 0; v <= most; v += std::max(1, viewport->height() / 2)) {
    bar->setValue(v);
    QPixmap shot = viewport->grab();
    benchmark::DoNotOptimize(shot);
  }
  int step = 0;
  bar->setValue(0);
  for (auto _ : state) {
    if (how == Scroll::Far)
      bar->setValue(static_cast<int>((static_cast<long long>(step++) * 7919) % most));
    else if (how == Scroll::Step)
      bar->setValue((step++ * 97) % most);
    QPixmap shot = viewport->grab();
    benchmark::DoNotOptimize(shot);
  }
  state.counters["rows_visible"] = static_cast<double>(viewport->height()) / list.DefaultRowHeight();
  list.SetDefaultRowHeight(64);
}

void BM_PaintScrolled(benchmark::State& state) { Paint(state, Scroll::Far); }
void BM_PaintStep(benchmark::State& state) { Paint(state, Scroll::Step); }
void BM_PaintAgain(benchmark::State& state) { Paint(state, Scroll::Again); }
BENCHMARK(BM_PaintScrolled)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStep)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAgain)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-photos") == 0) {
    benchphotos::WriteCameraPhotos(argv[2], std::atoi(argv[3]), 4);
    return 0;
  }
  g_root = benchmain::MakeScratchRoot("photo-rows-bench");
  // No encoder to ask for its list.
  setenv("PATH", (g_root / "bin").c_str(), 1);
  if (const char* dir = std::getenv("PHOTO_ROWS_PHOTOS")) {
    FindPhotos(dir);
  } else {
    benchphotos::WriteCameraPhotos(g_root / "photos", 40, 4);
    FindPhotos(g_root / "photos");
  }
  if (g_photos.empty()) {
    std::fprintf(stderr, "no photos\n");
    return 1;
  }
  return benchmain::RunWithMainWindow(argc, argv, g_root, [] { Window1::instance(); });
}
