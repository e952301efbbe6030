// The "Exporter" tab's run on a two-minute slideshow of 12-megapixel photos at 1280 x 720 16:9
// in H.264 (the default codec), against ffmpeg encoding the same temporary movie alone with the
// same arguments. The export includes the render and the flatten before the encode, and the
// progress window watching it. Prints the ratio of the two at the end (target: 1.3 at most).
// The export runs again at the start-up frame, 720 x 576 4:3, drawn at 768 x 576 for the shape
// it is shown in (6.7 % more pixels than the frame) and stored at 720 x 576, and at 1024 x 576
// 16:9 on that frame; the render alone at those sizes tells the program's share from ffmpeg's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPhotos.h"
#include "app/Module1.h"
#include "encode/FfmpegArguments.h"
#include "encode/Tools.h"
#include "encode/Wffmpeg.h"
#include "framework/core/Picture.h"
#include "framework/core/Shell.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "mainwindow/Window1.h"
#include "movie/MovieBuilder.h"
#include "movie/Tables.h"
#include "persist/Project.h"

namespace {

constexpr int kPhotos = 20;
constexpr int kDuration = 125;   // 5 s per photo
constexpr int kTransition = 25;  // 1 s per transition: 2975 frames, 1 min 59 s
constexpr int kW = 1280;
constexpr int kH = 720;
std::filesystem::path g_dir;
std::vector<std::string> g_photos;
// The frames the export runs at: 0 the HD one above, then the start-up PAL frame at 4:3, and
// that frame at 16:9.
struct Frame {
  const char* name;
  int width, height;
  const char* aspect;
};
constexpr Frame kFrames[] = {{"1280x720 16:9", kW, kH, "16:9"}, {"720x576 4:3", 720, 576, "4:3"},
                             {"720x576 16:9", 720, 576, "16:9"}};
double g_exports[std::size(kFrames)] = {};
double g_ffmpeg = 0;
double g_render = 0;
double g_flatten = 0;
double g_movieBytes = 0;

// Two minutes of a 48 kHz stereo tone, as music under the slideshow.
std::string MakeMusic() {
  const std::string path = (g_dir / "musique.wav").string();
  fw::Shell shell;
  shell.Execute("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=120", "-ac", "2", path});
  return path;
}

void SetFrame(Window1& win, const Frame& f) {
  win.Control<fw::EditField>("video_width").SetText(std::to_string(f.width));
  win.Control<fw::EditField>("video_height").SetText(std::to_string(f.height));
  auto& aspect = win.Control<fw::PopupMenu>("Aspect_ratio");
  aspect.SetListIndex(Module1::get_index(aspect, f.aspect));
}

void Prepare(Window1& win) {
  SetFrame(win, kFrames[0]);
  auto& codec = win.Control<fw::PopupMenu>("Codec_video");
  codec.SetListIndex(Module1::get_index(codec, "H.264"));
  fw::ListBox& list = win.Control<fw::ListBox>("Listbox1");
  list.DeleteAllRows();
  for (int i = 0; i < kPhotos; ++i) {
    Module1::photo p;
    p.resize = 100;
    p.duration = kDuration;
    p.transition = i + 1 == kPhotos ? -1 : (i % 2 == 0 ? 0 : 101);  // cross-fades and irises
    p.duration_transition = kTransition;
    p.shellpath.Set(g_photos[static_cast<std::size_t>(i)]);
    list.AddRow("");
    list.SetCellCheck(list.LastIndex(), 0, true);
    list.SetCellTag(list.LastIndex(), 1, p);
  }
  fw::ListBox& music = win.Control<fw::ListBox>("Listbox3");
  music.DeleteAllRows();
  music.AddRow("musique.wav");
  music.SetCellTag(0, 0, MakeMusic());
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The whole run of the button, the progress window left to its own timer as for a user.
void BM_ExportRun(benchmark::State& state) {
  Window1& win = Window1::instance();
  const auto frame = static_cast<std::size_t>(state.range(0));
  SetFrame(win, kFrames[frame]);
  state.SetLabel(kFrames[frame].name);
  for (auto _ : state) {
    // No question about the file of an earlier run.
    std::filesystem::remove(g_dir / "export.MOV");
    fw::DialogScript::Queue(fw::DialogAnswer::ChoosePath((g_dir / "export").string()));
    fw::DialogScript::Queue(fw::DialogAnswer::InWindow([](fw::Window& w) {
      while (!w.IsClosed()) fw::Application::Instance()->DoEvents(50);
    }));
    const auto start = std::chrono::steady_clock::now();
    win.BevelButton11_Action();
    g_exports[frame] = Seconds(start);
    state.SetIterationTime(g_exports[frame]);
    if (!std::filesystem::exists(g_dir / "export.MOV")) state.SkipWithError("no file written");
  }
  SetFrame(win, kFrames[0]);
}

// ffmpeg alone on the same temporary movie with the same arguments.
void BM_FfmpegAlone(benchmark::State& state) {
  // The same preparation as the export's, in its two steps.
  const auto movie = movie::TemporaryMovie("Movietemp");
  const auto input = movie::TemporaryMovie("Movietemp2");
  auto start = std::chrono::steady_clock::now();
  const bool built = movie && input && Module1::Make_Quicktime(kW, kH, 25.0);
  g_render = Seconds(start);
  start = std::chrono::steady_clock::now();
  const bool flattened = built && fw::OpenEditableMovie(movie->NativePath()).Flatten(input->NativePath(), false, false, true);
  g_flatten = Seconds(start);
  if (!flattened) {
    state.SkipWithError("no temporary movie");
    return;
  }
  g_movieBytes = static_cast<double>(input->Length());
  movie->Delete();
  const std::string ffmpeg = Module1::get_cmd_soft("ffmpeg");
  const auto command = encode::MakeFfmpegCommand(input->NativePath(), (g_dir / "alone.MOV").string(), "");
  for (auto _ : state) {
    fw::Shell shell;
    const auto t = std::chrono::steady_clock::now();
    if (!shell.Execute(ffmpeg, command.Arguments()) || shell.ErrorCode() != 0) state.SkipWithError("ffmpeg failed");
    g_ffmpeg = Seconds(t);
    state.SetIterationTime(g_ffmpeg);
  }
  input->Delete();
}

// The slideshow's render alone (movie assembly into Movietemp) at the start-up frame and at the
// sizes it is drawn at for 4:3 and 16:9, stored at the size drawn or at the start-up frame as
// an export stores it: what drawing for the shape, and storing for the encoder, cost the program
// itself.
void BM_Render(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int storedW = static_cast<int>(state.range(2)), storedH = static_cast<int>(state.range(3));
  const auto movie = movie::TemporaryMovie("Movietemp");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!movie || !Module1::Make_Quicktime(w, h, 25.0, storedW, storedH)) state.SkipWithError("no temporary movie");
    state.SetIterationTime(Seconds(start));
  }
  if (movie) movie->Delete();
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " stored " + std::to_string(storedW) + "x" +
                 std::to_string(storedH));
}

BENCHMARK(BM_Render)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Args({720, 576, 720, 576})
    ->Args({768, 576, 768, 576})
    ->Args({768, 576, 720, 576})
    ->Args({1024, 576, 1024, 576})
    ->Args({1024, 576, 720, 576});
BENCHMARK(BM_ExportRun)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->DenseRange(0, std::size(kFrames) - 1);
BENCHMARK(BM_FfmpegAlone)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  g_dir = std::filesystem::temp_directory_path() / ("encode-export-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir / "config");
  setenv("XDG_CONFIG_HOME", (g_dir / "config").c_str(), 1);
  fw::Application app(argc, argv);
  app.Start();
  fw::DialogScript::Activate([](const std::string& message) {
    std::fprintf(stderr, "unexpected dialog: %s\n", message.c_str());
    std::abort();
  });
  Module1::smpte_init();
  for (int i = 0; i < kPhotos; ++i) g_photos.push_back(benchphotos::MakeCameraPhoto(g_dir, i));
  Prepare(Window1::instance());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_exports[0] > 0 && g_ffmpeg > 0)
    std::printf("export %.1f s; render %.1f s, flatten %.1f s (%.0f MB); ffmpeg alone %.1f s: ratio %.2f\n",
                g_exports[0], g_render, g_flatten, g_movieBytes / 1e6, g_ffmpeg, g_exports[0] / g_ffmpeg);
  for (std::size_t i = 1; i < std::size(kFrames); ++i)
    if (g_exports[i] > 0) std::printf("export at %s: %.1f s\n", kFrames[i].name, g_exports[i]);
  std::fflush(stdout);
  // The photo rows are unsaved work: closing asks about them, answered "Ne pas enregistrer".
  if (Window1* w = Window1::existing()) {
    if (persist::ProjectChanged()) fw::DialogScript::Queue(fw::DialogAnswer::Press(fw::DialogButton::Alternate));
    w->Close();
  }
  fw::DialogScript::Deactivate();
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
