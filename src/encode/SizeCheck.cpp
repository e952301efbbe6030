#include "encode/SizeCheck.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/Tools.h"
#include "framework/core/Picture.h"
#include "framework/core/ReservedName.h"
#include "framework/core/Shell.h"
#include "framework/core/StandardFolders.h"
#include "framework/core/Text.h"
#include "framework/movie/Movie.h"
#include "framework/ui/Application.h"

namespace encode {

int& SizeCheckTimeLimitMs() {
  // The listings and a trial or two take a second or so; whatever the options make ffmpeg do
  // besides, the save dialog is not kept waiting longer than this.
  static int limitMs = 5000;
  return limitMs;
}

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for ffmpeg lets the event loop turn.
constexpr int kEventTurnMs = 10;

struct Size {
  int width = 0;
  int height = 0;
};

int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The trials of one check: their files in a folder of their own, removed at the end. Every run of
// ffmpeg that the check makes (the listings, the trials) ends by the check's deadline, and the
// main window lives while it runs.
class Trials {
 public:
  Trials(const OutputSettings& settings, const std::string& options, const std::string& profile,
         const std::string& extension, double fps)
      : settings_(settings), options_(options), profile_(profile), extension_(extension), fps_(fps) {
    if (ffmpeg_.empty()) return;
    installed_ = InstalledEncoders([this](const std::string& program, const std::vector<std::string>& args) {
      return Run(program, args);
    });
    if (Over()) return;
    const auto run = fw::RunTemporaryFolder();
    if (!run) return;
    const fw::FolderItem folder = run->Child("essai de taille");
    if (!folder.Exists() && !folder.CreateAsFolder()) return;
    folder_ = folder.NativePath();
  }
  ~Trials() {
    if (!folder_.empty()) fw::RemoveTree(folder_);
  }
  Trials(const Trials&) = delete;
  Trials& operator=(const Trials&) = delete;

  bool Ready() const { return !folder_.empty() && !ffmpeg_.empty() && !Over(); }
  // Whether the check is to end: its time is up, or the user asked to stop.
  bool Over() const { return Clock::now() >= deadline_ || CancelRequested(); }

  // The arguments at the rendered size w x h, and where their -s size stands in them.
  struct Command {
    std::vector<std::string> args;
    std::ptrdiff_t sizeAt = -1;
  };
  std::optional<Command> Arguments(Size rendered) {
    const std::optional<std::string> input = Input(rendered);
    if (!input) return std::nullopt;
    OutputSettings s = settings_;
    Command c;
    c.args = BuildFfmpegCommand(s, *input, folder_ + "/essai." + extension_, options_, profile_, installed_)
                 .Arguments();
    // One frame whatever the options say (a filter that pads the movie or holds it to the clock):
    // the last -frames before the output is the one ffmpeg keeps, for every stream. The filters
    // stay, since they may change the size the encoder gets.
    c.args.insert(c.args.end() - 1, {"-frames", "1"});
    const auto at = std::find(c.args.begin(), c.args.end(), "-s");
    if (at != c.args.end() && at + 1 != c.args.end()) c.sizeAt = at + 1 - c.args.begin();
    return c;
  }

  // Whether ffmpeg encodes the frame with these arguments (not known, so false, when the check
  // ended first).
  bool Takes(const std::vector<std::string>& args) {
    int exitCode = -1;
    return Run(ffmpeg_, args, &exitCode) && exitCode == 0;
  }

 private:
  // Runs ffmpeg while the event loop turns: the window repaints and takes the user's input, as
  // during the render that follows, under the long command the run holds (nothing else starts
  // meanwhile, and closing the window waits for the run). Ends it once the check is over. What
  // it wrote when it ended of itself, and its exit status into `exitCode`; none otherwise.
  std::optional<std::string> Run(const std::string& program, const std::vector<std::string>& args,
                                 int* exitCode = nullptr) {
    if (Over()) return std::nullopt;
    fw::Shell shell;
    shell.SetMode(fw::Shell::Mode::Asynchronous);
    if (!shell.Execute(program, args)) return std::nullopt;
    fw::Application* app = fw::Application::Instance();
    while (!shell.WaitForFinished(kEventTurnMs)) {
      if (app) app->DoEvents();
      if (Over()) {
        shell.Stop(0);
        Module1::trace("Essai de taille arrêté" +
                       std::string(CancelRequested() ? " à la demande de l'utilisateur" : " : délai écoulé") +
                       " : " + fw::Shell::CommandLine(program, args));
        return std::nullopt;
      }
    }
    if (exitCode) *exitCode = shell.ErrorCode();
    return shell.Result();
  }

  // One frame of the slideshow's kind at that size, made once.
  std::optional<std::string> Input(Size size) {
    const auto key = std::make_pair(size.width, size.height);
    if (const auto it = inputs_.find(key); it != inputs_.end()) return it->second;
    const std::string path =
        folder_ + "/image " + std::to_string(size.width) + "x" + std::to_string(size.height) + ".mov";
    {
      fw::EditableMovie movie = fw::CreateMovie(path, folder_);
      fw::QTVideoTrack track = movie ? movie.NewVideoTrack(size.width, size.height, fps_) : fw::QTVideoTrack();
      if (!track || !track.AppendPicture(fw::Picture(size.width, size.height))) return std::nullopt;
      // Finished as its last handle goes, on this thread: the event loop does not turn (the user's
      // requests wait for the run itself), and a movie not finished leaves no file.
    }
    if (!fw::FolderItem(path).Exists()) return std::nullopt;
    inputs_[key] = path;
    return path;
  }

  const Clock::time_point deadline_ = Clock::now() + std::chrono::milliseconds(SizeCheckTimeLimitMs());
  OutputSettings settings_;
  std::string options_, profile_, extension_;
  double fps_;
  std::string folder_;
  std::string ffmpeg_ = Module1::get_cmd_soft("ffmpeg");
  std::optional<EncoderLists> installed_;
  std::map<std::pair<int, int>, std::string> inputs_;
};

std::optional<Size> ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  if (!ValidFrameSide(w) || !ValidFrameSide(h)) return std::nullopt;
  return Size{fw::ToInt32(fw::Val(w)), fw::ToInt32(fw::Val(h))};
}

std::string SizeText(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

// The size the encoder gets: the -s size of the arguments, else the rendered one; none when the
// -s size is no size.
std::optional<Size> EncodedSize(const OutputSettings& settings, const std::string& options, const std::string& profile,
                                Size rendered) {
  OutputSettings s = settings;
  const std::vector<std::string> args =
      BuildFfmpegCommand(s, "essai.mov", "essai.mov", options, profile, std::nullopt).Arguments();
  const auto at = std::find(args.begin(), args.end(), "-s");
  if (at == args.end() || at + 1 == args.end()) return rendered;
  return ParseSize(*(at + 1));
}

}  // namespace

std::string EncoderSizeRefusal(const OutputSettings& settings, const std::string& options, const std::string& profile,
                               const std::string& extension, int w, int h, double fps) {
  const Size rendered{w, h};
  // A size whose sides are multiples of 16 already is none that rounding would mend: no trial.
  const std::optional<Size> encoded = EncodedSize(settings, options, profile, rendered);
  if (!encoded || (encoded->width % 16 == 0 && encoded->height % 16 == 0)) return "";
  Trials trials(settings, options, profile, extension, fps);
  if (!trials.Ready()) return "";
  const auto command = trials.Arguments(rendered);
  if (!command || trials.Takes(command->args)) return "";
  for (const int multiple : {2, 4, 8, 16}) {
    const Size rounded{RoundUp(encoded->width, multiple), RoundUp(encoded->height, multiple)};
    if (rounded.width == encoded->width && rounded.height == encoded->height) continue;
    std::optional<Trials::Command> trial;
    if (command->sizeAt >= 0) {
      trial = command;
      trial->args[static_cast<std::size_t>(command->sizeAt)] =
          std::to_string(rounded.width) + "x" + std::to_string(rounded.height);
    } else {
      trial = trials.Arguments(rounded);
    }
    if (trials.Over()) return "";
    if (!trial || !trials.Takes(trial->args)) continue;
    const std::string need =
        multiple == 2 ? "une largeur et une hauteur paires"
                      : "une largeur et une hauteur multiples de " + std::to_string(multiple);
    return "La taille d'image « " + SizeText(*encoded) + " » ne convient pas au codec vidéo choisi : il demande " +
           need + ". Choisissez par exemple « " + SizeText(rounded) + " ».";
  }
  return "";
}

}  // namespace encode
