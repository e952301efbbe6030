// The arguments of an ffmpeg encode, built from the output settings of the main window: the
// command text that the debug log shows, and the argument list that runs, made from the same
// pieces. The text keeps the classic option spellings ("-b 2000kb", "-deinterlace"); the list
// is in the form that the installed ffmpeg 5.1 accepts ("-b:v 2000k", "-vf yadif").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "encode/Tools.h"

namespace encode {

// The controls the builder reads, as they stand (a popup by its text, or by its row where the
// row decides).
struct OutputSettings {
  int threads = 2;              // Module1::nbrthread
  std::string codecVideo;       // Codec_video
  std::string codecAudio;       // Codec_audio
  std::string bitrateVideo;     // Bitrate_video
  std::string bitrateAudio;     // Bitrate_audio
  std::string sampleRate;       // Sample_rate
  int standardRow = 0;          // PopupMenu6: 0 PAL, 1 NTSC
  int aspectRow = 0;            // Aspect_ratio: 0 "4:3", 1 "16:9"
  std::string width;            // video_width
  std::string height;           // video_height
  bool deinterlace = false;     // Deinterlace
  std::string resizeMethod;     // ResizeMethod
  std::string otherParam;       // otherparam
  int categorieRow = 0;         // Categorie: 0 "Manuel"
  std::string modele;           // Modele
};

// One encode.
struct FfmpegCommand {
  // The argument string: everything after the program path, starting with a blank; paths in
  // double quotes.
  std::string text;
  // The argument list up to and including the input ("-hide_banner -nostdin -y -i IN"), and
  // the rest (the options, then the output file).
  std::vector<std::string> input;
  std::vector<std::string> output;
  // The file the encode writes.
  std::string outputPath;
  // The argument list of a one-pass encode (pass 0), or of pass 1 or 2 with its pass-log
  // prefix: the pass options stand after the input, where ffmpeg 5.1 wants output options.
  std::vector<std::string> Arguments(int pass = 0, const std::string& passLogPrefix = "") const;
};

// " -pass N -passlogfile " and the prefix: what the command text of a pass carries before the
// argument string.
std::string PassText(int pass, const std::string& passLogPrefix);

// The argument builder on given settings. `in` and `out` are absolute paths, `options` an
// options text ("" for none), `profile` the profile text of the chosen model ("" for none;
// read only when a category is chosen). The codec rule of the video codec forces legal values
// into `s` (audio codec, bit rates, sample rate, frame size) before the later pieces read
// them, in every mode. `installed`: encoder names that ffmpeg lacks are replaced by the ones it
// has, in codec option values only; none leaves every name as built.
FfmpegCommand BuildFfmpegCommand(OutputSettings& s, const std::string& in, const std::string& out,
                                 const std::string& options, const std::string& profile,
                                 const std::optional<EncoderLists>& installed);

// ffmpeg keeps only the last -vf of an output: every -vf (or -filter:v) of the list becomes one
// -vf chain at the place of the first, its filters in the order given (so the deinterlacer,
// which comes before the free options, runs first). A list with one or none is unchanged.
std::vector<std::string> MergeVideoFilters(std::vector<std::string> args);

// Whether a size text of the -s piece is a whole number above 0.
bool ValidFrameSide(const std::string& text);

// A free options text split into arguments at blanks; double or single quotes group blanks
// into one argument and are removed ("-metadata title='Mon film'" gives two arguments).
std::vector<std::string> SplitOptions(const std::string& text);

// The main window's output settings and thread count.
OutputSettings ReadOutputSettings();
// Puts the values the codec rules forced back into the controls (a popup goes to the row that
// shows the value); controls that already show their value are left alone. A frame size forced
// keeps the aspect ratio as it is (AspectBelongsToFrame) and puts the size popup on the preset
// of that size, or "libre" (ShowFrameSizePreset).
void WriteForcedSettings(const OutputSettings& s);

// Reads the main window, forces the codec rule's values into its controls, looks up the chosen
// model's profile and adapts the codec names to the installed ffmpeg: the whole builder.
FfmpegCommand MakeFfmpegCommand(const std::string& in, const std::string& out, const std::string& options);

// The DVD tab's settings.
struct DvdSettings {
  bool pal = true;              // Module1::Frame_rate() is exactly 25
  std::string aspect;           // ARDVD text: "4:3", "16:9"
  std::string audioCodec;       // CodecaudioDVD text: "AC3", "MP2"
  int audioBitrateRow = 0;      // BitrateaudioDVD row: 0 "Automatique"
  std::string audioBitrate;     // its text
  int videoBitrateRow = 0;      // BitrateVideoDVD row: 0 "Automatique", 1 8500, 2 5500, 3 4200
};
DvdSettings ReadDvdSettings();

// The encode of the DVD run: " -y -i IN" + the DVD options + " OUT".
FfmpegCommand BuildDvdCommand(const DvdSettings& s, const std::string& in, const std::string& out);
// The DVD options alone, as the command text shows them (" -target pal-dvd -aspect 16:9 ...").
std::string DvdOptionsText(const DvdSettings& s);

}  // namespace encode

namespace Module1 {

// The argument string of an encode (the command text of encode::MakeFfmpegCommand).
std::string make_ffmpeg(const std::string& in, const std::string& out, const std::string& options);

}  // namespace Module1
