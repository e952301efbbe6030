// The shape a player gives the movie of an encode, read from the encode's arguments as ffmpeg
// applies them, and the drawing size that keeps the slideshow's shapes in that movie.
#include "encode/ShownPicture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/Text.h"

namespace encode {

namespace {

// A whole number of 1 or more, all of the text; 0 for anything else.
int Side(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(text.c_str());
}

// "WxH" of -s; 0 x 0 for any other text (ffmpeg's size names among them).
FrameSize ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return {};
  const FrameSize f{Side(text.substr(0, x)), Side(text.substr(x + 1))};
  return f.width > 0 && f.height > 0 ? f : FrameSize{};
}

// A decimal number that is the whole text; NaN for anything else.
double Number(const std::string& text) {
  if (text.empty()) return std::nan("");
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0 ? v : std::nan("");
}

// The value of -aspect: "16:9", "16/9" or "1.7778"; 0 for none that can be read.
double ParseAspect(const std::string& text) {
  double value = 0;
  const auto sep = text.find_first_of(":/");
  if (sep == std::string::npos) {
    value = Number(text);
  } else {
    const double den = Number(text.substr(sep + 1));
    value = den > 0 ? Number(text.substr(0, sep)) / den : std::nan("");
  }
  return std::isfinite(value) && value > 0 ? value : 0;
}

struct Target {
  FrameSize frame;
  const char* encoder = "";
  const char* fileType = "";  // the file the target writes, whatever the name's extension
};

// What a -target gives: its frame, its video encoder and its file ("" for a target ffmpeg does
// not know).
Target ParseTarget(const std::string& value, bool pal) {
  std::string kind = fw::Lowercase(value);
  for (const char* norm : {"pal-", "ntsc-", "film-"}) {
    if (kind.rfind(norm, 0) == 0) {
      pal = std::string(norm) == "pal-";
      kind = kind.substr(std::string(norm).size());
      break;
    }
  }
  const int h = pal ? 576 : 480;
  if (kind == "vcd") return {{352, pal ? 288 : 240}, "mpeg1video", "MPG"};
  if (kind == "svcd") return {{480, h}, "mpeg2video", "MPG"};
  if (kind == "dvd") return {{720, h}, "mpeg2video", "MPG"};
  if (kind == "dv" || kind == "dv50") return {{720, h}, "dvvideo", "DV"};
  return {};
}

// The files that keep no aspect of their own, each with the encoder ffmpeg picks for it when the
// arguments name none: the movie shows what its video stream says. Every other file (QuickTime,
// MP4, AVI, Matroska, Windows Media...) keeps the aspect asked for, whatever the stream says.
struct BareFile {
  const char* extension;
  const char* encoder;
};
constexpr BareFile kBareFiles[] = {
    {"MPG", "mpeg1video"}, {"MPEG", "mpeg1video"}, {"M1V", "mpeg1video"}, {"VOB", "mpeg2video"},
    {"M2V", "mpeg2video"}, {"M2T", "mpeg2video"},  {"TS", "mpeg2video"},  {"M2TS", "mpeg2video"},
    {"MTS", "mpeg2video"}, {"DV", "dvvideo"},      {"FLV", "flv"},
};

// The file type of a format ffmpeg is told to write (-f), as the extension that stands for it.
std::string FileTypeOfFormat(const std::string& format) {
  const std::string f = fw::Lowercase(format);
  if (f == "mpeg" || f == "vcd" || f == "svcd" || f == "dvd" || f == "vob") return "MPG";
  if (f == "mpegts") return "TS";
  if (f == "mpeg1video") return "M1V";
  if (f == "mpeg2video") return "M2V";
  if (f == "dv" || f == "flv") return fw::Uppercase(f);
  return f;
}

const BareFile* BareFileOf(const std::string& extension) {
  const std::string e = fw::Uppercase(extension);
  for (const BareFile& f : kBareFiles)
    if (e == f.extension) return &f;
  return nullptr;
}

// The pixel shapes of MPEG-1 as height over width, by code (1 to 14); the encoder keeps the
// nearest to the one asked for, a tie going to the later code.
constexpr std::array<double, 15> kMpeg1PixelHeights = {0,      1.0,    0.6735, 0.7031, 0.7615,
                                                       0.8055, 0.8437, 0.8935, 0.9157, 0.9815,
                                                       1.0255, 1.0695, 1.0950, 1.1575, 1.2015};

// The sample aspect (pixel width over height) an MPEG-1 or MPEG-2 stream stores for `wanted`
// in a frame of w x h: MPEG-1 by its pixel shapes, MPEG-2 by square pixels or its display
// aspects 4:3, 16:9, 2.21:1.
double MpegStoredPixel(bool mpeg1, double wanted, int w, int h) {
  double best = 1.0;
  double bestError = std::numeric_limits<double>::infinity();
  const double tie = 2.0 / 4294967296.0;  // the encoder's own slack, in its fixed point
  for (std::size_t code = 1; code < kMpeg1PixelHeights.size(); ++code) {
    double stored = 0;
    if (mpeg1 || code == 1) {
      stored = 1.0 / kMpeg1PixelHeights[code];
    } else {
      static constexpr double kDisplay[] = {0, 0, 4.0 / 3.0, 16.0 / 9.0, 2.21};
      if (code >= std::size(kDisplay)) break;
      stored = kDisplay[code] * h / w;
    }
    const double error = std::fabs(wanted - stored);
    if (error - tie <= bestError) {
      bestError = error;
      best = stored;
    }
  }
  return best;
}

// The height times the aspect, rounded up; past any size a movie may have (which the size
// check then refuses), a billion.
int DrawnWidth(int height, double aspect) {
  const double w = std::ceil(height * aspect - 1e-9);
  return w > 1e9 ? 1000000000 : std::max(1, static_cast<int>(w));
}

}  // namespace

ShownPicture ShownByEncode(const std::vector<std::string>& args, FrameSize drawn, const std::string& extension,
                           bool pal) {
  FrameSize frame = drawn;
  bool sized = false;
  std::string encoder;
  std::string fileType = extension;
  double flagged = 0;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    const std::string& option = args[i];
    const std::string& value = args[i + 1];
    if (option == "-target") {
      const Target t = ParseTarget(value, pal);
      if (t.frame.width > 0) {
        frame = t.frame;
        sized = true;
        encoder = t.encoder;
        fileType = t.fileType;
      }
    } else if (option == "-s" || option == "-s:v") {
      if (const FrameSize f = ParseSize(value); f.width > 0) {
        frame = f;
        sized = true;
      }
    } else if (option == "-c:v" || option == "-vcodec" || option == "-codec:v" || option == "-c" ||
               option == "-codec") {
      encoder = fw::Lowercase(value);
    } else if (option == "-aspect" || option == "-aspect:v") {
      flagged = ParseAspect(value);
    } else if (option == "-f") {
      fileType = FileTypeOfFormat(value);
    } else {
      continue;
    }
    ++i;
  }
  if (frame.width < 1 || frame.height < 1) return {frame, 0};
  const BareFile* bare = BareFileOf(fileType);
  if (encoder.empty() && bare) encoder = bare->encoder;
  // Neither the Flash video nor its file has a place for an aspect: ffmpeg drops it.
  if (bare && encoder == "flv") flagged = 0;

  // Without a size of its own the movie keeps the drawing's: drawn for the aspect asked for,
  // its pixels stay square.
  if (!sized && flagged > 0) frame.width = DrawnWidth(frame.height, flagged);
  const double w = frame.width;
  const double h = frame.height;
  ShownPicture shown{frame, flagged};
  if (!bare) return shown;
  if (encoder == "dvvideo") {
    shown.aspect = flagged >= 1.7 ? 16.0 / 9.0 : 4.0 / 3.0;
  } else if (encoder == "mpeg1video" || encoder == "mpeg2video") {
    // Nothing flagged reaches the encoder as square pixels.
    const double wanted = flagged > 0 ? flagged * h / w : 1.0;
    const double stored = MpegStoredPixel(encoder == "mpeg1video", wanted, frame.width, frame.height);
    shown.aspect = std::fabs(stored - 1.0) < 1e-12 ? 0 : stored * w / h;
  }
  return shown;
}

FrameSize DrawSizeFor(const ShownPicture& shown) {
  const FrameSize& f = shown.frame;
  if (f.width < 1 || f.height < 1 || shown.aspect <= 0) return f;
  return {DrawnWidth(f.height, shown.aspect), f.height};
}

}  // namespace encode
