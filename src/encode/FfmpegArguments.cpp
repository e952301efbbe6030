// The ffmpeg argument builder: manual settings with the codec rules, a profile, or an options
// text; each piece is written twice, as command text and as ffmpeg 5.1 arguments.
#include "encode/FfmpegArguments.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "encode/OutputControls.h"
#include "encode/Profiles.h"
#include "encode/Tools.h"
#include "framework/core/Text.h"
#include "mainwindow/Window1.h"
#include "movie/TimeCode.h"

namespace encode {

namespace {

// The x264 tuning of the "x264" label, in the spelling of the command text and in the one
// that libx264 accepts through ffmpeg 5.1 (flags2 and the loop/mv4 flags are gone, the
// b-pyramid, weighted prediction, mixed references and 8x8 transform are x264's own options).
constexpr const char* kX264Text =
    " -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3"
    " -flags2 +bpyramid+wpred+mixed_refs+dct8x8 -coder 1 -me_range 16 -g 250 -keyint_min 25"
    " -sc_threshold 40 -i_qfactor 0.71 -qmin 10 -qmax 51 -qdiff 4";
const std::vector<std::string> kX264Args = {
    "-flags", "+loop", "-cmp", "256", "-motion-est", "hex", "-subq", "7", "-trellis", "1", "-refs", "5", "-bf", "3",
    "-b-pyramid", "normal", "-weightb", "1", "-mixed-refs", "1", "-8x8dct", "1", "-coder", "1", "-me_range", "16",
    "-g", "250", "-keyint_min", "25", "-sc_threshold", "40", "-i_qfactor", "0.71", "-qmin", "10", "-qmax", "51",
    "-qdiff", "4"};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Whether text stands among the "*"-separated items of list: a plain substring search, so "24"
// is found in "...*224*..." as the rules have always read; an empty text is found nowhere, so
// an empty control always gets the rule's value.
bool FoundIn(const std::string& text, const std::string& list) {
  return !text.empty() && list.find(text) != std::string::npos;
}

// The pieces of one command, in both forms.
class Pieces {
 public:
  void Add(const std::string& text, std::initializer_list<std::string> args) {
    text_ += text;
    args_.insert(args_.end(), args);
  }
  void Add(const std::string& text, const std::vector<std::string>& args) {
    text_ += text;
    args_.insert(args_.end(), args.begin(), args.end());
  }
  const std::string& Text() const { return text_; }
  const std::vector<std::string>& Args() const { return args_; }

 private:
  std::string text_;
  std::vector<std::string> args_;
};

std::vector<std::string> InputArgs(const std::string& in) { return {"-hide_banner", "-nostdin", "-y", "-i", in}; }

// The codec rule of the video codec label: appends its piece and forces its values into `s`.
// A rule that restarts throws away what was built (the thread option with it).
void ApplyCodecRule(OutputSettings& s, Pieces& p, const std::string& inputText) {
  const std::string label = fw::Uppercase(s.codecVideo);
  const bool pal = s.standardRow == 0;
  auto restart = [&] {
    p = Pieces();
    p.Add(" -y -i " + inputText, {});
  };
  if (label == "MPEG-1") {
    p.Add(" -vcodec mpeg1video", {"-c:v", "mpeg1video"});
    if (fw::Uppercase(s.codecAudio) != "MP2") s.codecAudio = "MP2";
    s.width = "352";
    s.height = pal ? "288" : "240";
    if (fw::Val(s.bitrateVideo) > 2000) s.bitrateVideo = "1150";
    if (!FoundIn(s.bitrateAudio, "32*48*56*64*80*96*112*128*160*192*224*256*320*384")) s.bitrateAudio = "224";
    if (!FoundIn(s.sampleRate, "32000*44100*48000")) s.sampleRate = "44100";
  } else if (label == "MPEG-2") {
    p.Add(" -vcodec mpeg2video", {"-c:v", "mpeg2video"});
    if (!FoundIn(s.codecAudio, "AC3*MP2")) s.codecAudio = "MP2";
    s.sampleRate = "48000";
  } else if (label == "DVD") {
    // Without its pal- or ntsc- prefix ffmpeg would guess the standard from the input.
    p.Add(" -target dvd", {"-target", pal ? "pal-dvd" : "ntsc-dvd"});
    if (!FoundIn(s.codecAudio, "AC3*MP2")) s.codecAudio = "MP2";
    if (fw::Val(s.bitrateVideo) > 8500) s.bitrateVideo = "8500";
    s.sampleRate = "48000";
    if (!FoundIn(s.width, "720*704*352")) s.width = "720";
    if (pal) {
      if (!FoundIn(s.height, "576*288")) s.height = "576";
    } else {
      if (!FoundIn(s.height, "480*240")) s.height = "480";
    }
  } else if (label == "DV") {
    p.Add(" -target dv", {"-target", pal ? "pal-dv" : "ntsc-dv"});
    if (fw::Uppercase(s.codecAudio) != "PCM") s.codecAudio = "PCM";
    s.width = "720";
    s.height = pal ? "576" : "480";
    s.sampleRate = "48000";
  } else if (label == "FLASH") {
    restart();
    p.Add(" -vcodec flv", {"-c:v", "flv"});
    if (!FoundIn(s.codecAudio, "AAC*MP3")) s.codecAudio = "AAC";
    // The FLV container takes MP3 at these rates only; any other makes the encode fail.
    if (fw::Uppercase(s.codecAudio) == "MP3" && s.sampleRate != "44100" && s.sampleRate != "22050" &&
        s.sampleRate != "11025")
      s.sampleRate = "44100";
  } else if (label == "H.264") {
    // ffmpeg has no encoder called h264: the codec's encoder is libx264.
    p.Add(" -vcodec h264", {"-c:v", "libx264"});
  } else if (label == "X264") {
    p.Add(std::string(" -vcodec libx264") + kX264Text, {"-c:v", "libx264"});
    p.Add("", kX264Args);
  } else if (label == "XVID") {
    p.Add(" -vcodec libxvid", {"-c:v", "libxvid"});
  } else if (label == "DIVX") {
    restart();
    p.Add(" -vcodec msmpeg4v2", {"-c:v", "msmpeg4v2"});
  } else if (label == "MPEG-4") {
    p.Add(" -vcodec mpeg4", {"-c:v", "mpeg4"});
  } else if (label == "MJPEG") {
    restart();
    p.Add(" -vcodec mjpeg", {"-c:v", "mjpeg"});
  } else if (label == "WINDOWS MEDIA") {
    restart();
    p.Add(" -vcodec wmv2", {"-c:v", "wmv2"});
    if (!FoundIn(s.codecAudio, "MP3")) s.codecAudio = "MP3";
  }
}

void AddAudioCodec(const OutputSettings& s, Pieces& p) {
  const std::string label = fw::Uppercase(s.codecAudio);
  if (label == "AAC") {
    // libfaac left FFmpeg long ago; its own AAC encoder takes the place.
    p.Add(" -acodec libfaac", {"-c:a", "aac"});
  } else if (label == "MP3") {
    p.Add(" -acodec libmp3lame", {"-c:a", "libmp3lame"});
  } else if (label == "MP2") {
    p.Add(" -acodec mp2", {"-c:a", "mp2"});
  } else if (label == "AC3") {
    p.Add(" -acodec ac3", {"-c:a", "ac3"});
  } else if (label == "PCM") {
    // Signed 16-bit is the PCM that the containers (DV above all) take.
    p.Add(" -acodec pcm_u16le", {"-c:a", "pcm_s16le"});
  }
}

void AddOtherParam(const OutputSettings& s, Pieces& p) {
  if (!s.otherParam.empty()) p.Add(" " + s.otherParam, SplitOptions(s.otherParam));
}

// Manual mode: every piece from the settings, after the codec rule.
Pieces ManualPieces(OutputSettings& s, const std::string& in, const std::string& out) {
  const std::string inputText = Quoted(in);
  Pieces p;
  if (s.threads > 0) {
    // ffmpeg 5.1 reads -threads before the input as the decoder's: the encoder's goes after it.
    p.Add(" -threads " + std::to_string(s.threads), {"-threads", std::to_string(s.threads)});
  }
  p.Add(" -y -i " + inputText, {});
  ApplyCodecRule(s, p, inputText);
  if (s.deinterlace) p.Add(" -deinterlace", {"-vf", "yadif"});
  if (!s.resizeMethod.empty() && fw::Uppercase(s.resizeMethod) != "AUTOMATIQUE")
    p.Add(" -sws_flags " + s.resizeMethod, {"-sws_flags", fw::Trim(s.resizeMethod)});
  if (IsNumericText(s.bitrateVideo))
    p.Add(" -b " + s.bitrateVideo + "kb", {"-b:v", fw::Trim(s.bitrateVideo) + "k"});
  if (s.standardRow == 0) p.Add(" -r 25", {"-r", "25"});
  if (s.standardRow == 1) p.Add(" -r 30000/1001", {"-r", "30000/1001"});
  if (s.aspectRow == 0) p.Add(" -aspect 4:3", {"-aspect", "4:3"});
  if (s.aspectRow == 1) p.Add(" -aspect 16:9", {"-aspect", "16:9"});
  p.Add(" -s " + s.width + "x" + s.height, {"-s", fw::Trim(s.width) + "x" + fw::Trim(s.height)});
  AddAudioCodec(s, p);
  if (IsNumericText(s.bitrateAudio))
    p.Add(" -ab " + s.bitrateAudio + "kb", {"-b:a", fw::Trim(s.bitrateAudio) + "k"});
  if (IsNumericText(s.sampleRate)) p.Add(" -ar " + s.sampleRate, {"-ar", fw::Trim(s.sampleRate)});
  AddOtherParam(s, p);
  p.Add(" " + Quoted(out), {out});
  return p;
}

// Profile and options modes: " -y -i IN <options>[ <otherparam>] OUT".
Pieces OptionsPieces(const OutputSettings& s, const std::string& in, const std::string& options,
                     const std::string& out) {
  Pieces p;
  p.Add(" -y -i " + Quoted(in) + " " + options, SplitOptions(options));
  AddOtherParam(s, p);
  p.Add(" " + Quoted(out), {out});
  return p;
}

}  // namespace

std::vector<std::string> FfmpegCommand::Arguments(int pass, const std::string& passLogPrefix) const {
  std::vector<std::string> args = input;
  if (pass == 1 || pass == 2) args.insert(args.end(), {"-pass", std::to_string(pass), "-passlogfile", passLogPrefix});
  args.insert(args.end(), output.begin(), output.end());
  return args;
}

std::string PassText(int pass, const std::string& passLogPrefix) {
  return " -pass " + std::to_string(pass) + " -passlogfile " + passLogPrefix;
}

FfmpegCommand BuildFfmpegCommand(OutputSettings& s, const std::string& in, const std::string& out,
                                 const std::string& options, const std::string& profile,
                                 const std::optional<EncoderLists>& installed) {
  // The manual form is always built: its codec rule forces its values whatever mode wins.
  Pieces p = ManualPieces(s, in, out);
  std::string written = out;
  if (s.categorieRow > 0) {
    std::string base = Module1::sans_extension(out);
    if (base.empty()) base = out;
    written = base + "." + fw::NthField(profile, "^", 3);
    p = OptionsPieces(s, in, fw::NthField(profile, "^", 2), written);
  }
  if (!options.empty()) {
    written = out;
    p = OptionsPieces(s, in, options, out);
  }
  FfmpegCommand c;
  c.text = p.Text();
  c.input = InputArgs(in);
  c.output = MergeVideoFilters(p.Args());
  c.outputPath = written;
  if (installed) {
    c.text = SubstituteCodecsInText(c.text, installed->audio, installed->video);
    c.output = SubstituteCodecs(c.output, installed->audio, installed->video);
  }
  return c;
}

std::vector<std::string> MergeVideoFilters(std::vector<std::string> args) {
  auto isFilterOption = [](const std::string& a) { return a == "-vf" || a == "-filter:v"; };
  std::size_t first = args.size();
  std::string chain;
  std::vector<std::string> merged;
  merged.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (isFilterOption(args[i]) && i + 1 < args.size()) {
      const std::string& filters = args[i + 1];
      if (!filters.empty()) chain += (chain.empty() ? "" : ",") + filters;
      if (first == args.size()) {
        first = merged.size();
        merged.insert(merged.end(), {"-vf", ""});
      }
      ++i;
      continue;
    }
    merged.push_back(args[i]);
  }
  if (first == args.size()) return args;
  merged[first + 1] = chain;
  return merged;
}

bool ValidFrameSide(const std::string& text) {
  const std::string t = fw::Trim(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
  return fw::Val(t) >= 1;
}

std::vector<std::string> SplitOptions(const std::string& text) {
  std::vector<std::string> args;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) args.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) args.push_back(word);
  return args;
}

OutputSettings ReadOutputSettings() {
  Window1& w = Window1::instance();
  auto text = [&](const char* name) { return w.Control<fw::PopupMenu>(name).Text(); };
  OutputSettings s;
  s.threads = Module1::nbrthread;
  s.codecVideo = text("Codec_video");
  s.codecAudio = text("Codec_audio");
  s.bitrateVideo = text("Bitrate_video");
  s.bitrateAudio = text("Bitrate_audio");
  s.sampleRate = text("Sample_rate");
  s.standardRow = w.Control<fw::PopupMenu>("PopupMenu6").ListIndex();
  s.aspectRow = w.Control<fw::PopupMenu>("Aspect_ratio").ListIndex();
  s.width = w.Control<fw::EditField>("video_width").Text();
  s.height = w.Control<fw::EditField>("video_height").Text();
  s.deinterlace = w.Control<fw::CheckBox>("Deinterlace").Value();
  s.resizeMethod = text("ResizeMethod");
  s.otherParam = w.Control<fw::EditField>("otherparam").Text();
  s.categorieRow = w.Control<fw::PopupMenu>("Categorie").ListIndex();
  s.modele = text("Modele");
  return s;
}

void WriteForcedSettings(const OutputSettings& s) {
  Window1& w = Window1::instance();
  auto force = [&](const char* name, const std::string& value) {
    auto& popup = w.Control<fw::PopupMenu>(name);
    if (popup.Text() != value) popup.SetListIndex(Module1::get_index(popup, value));
  };
  force("Codec_audio", s.codecAudio);
  force("Bitrate_video", s.bitrateVideo);
  force("Bitrate_audio", s.bitrateAudio);
  force("Sample_rate", s.sampleRate);
  auto& width = w.Control<fw::EditField>("video_width");
  auto& height = w.Control<fw::EditField>("video_height");
  if (width.Text() == s.width && height.Text() == s.height) return;
  width.SetText(s.width);
  height.SetText(s.height);
  // The codec's own frame is no shape the user chose: the aspect stays, now that of this frame
  // (the movie just made was drawn for it), and the size popup names the size the fields hold.
  AspectBelongsToFrame();
  ShowFrameSizePreset();
}

FfmpegCommand MakeFfmpegCommand(const std::string& in, const std::string& out, const std::string& options) {
  OutputSettings s = ReadOutputSettings();
  const std::string profile = s.categorieRow > 0 ? Module1::find_profile(fw::Uppercase(s.modele)) : std::string();
  FfmpegCommand c = BuildFfmpegCommand(s, in, out, options, profile, InstalledEncoders());
  WriteForcedSettings(s);
  return c;
}

DvdSettings ReadDvdSettings() {
  Window1& w = Window1::instance();
  DvdSettings s;
  s.pal = Module1::Frame_rate() == 25.0;
  s.aspect = w.Control<fw::PopupMenu>("ARDVD").Text();
  s.audioCodec = w.Control<fw::PopupMenu>("CodecaudioDVD").Text();
  s.audioBitrateRow = w.Control<fw::PopupMenu>("BitrateaudioDVD").ListIndex();
  s.audioBitrate = w.Control<fw::PopupMenu>("BitrateaudioDVD").Text();
  s.videoBitrateRow = w.Control<fw::PopupMenu>("BitrateVideoDVD").ListIndex();
  return s;
}

namespace {

Pieces DvdOptionPieces(const DvdSettings& s) {
  Pieces p;
  const std::string target = s.pal ? "pal-dvd" : "ntsc-dvd";
  p.Add(" -target " + target + " -aspect " + fw::Lowercase(s.aspect), {"-target", target, "-aspect", fw::Lowercase(s.aspect)});
  p.Add(" -acodec " + fw::Lowercase(s.audioCodec), {"-c:a", fw::Lowercase(s.audioCodec)});
  if (s.audioBitrateRow > 0)
    p.Add(" -ab " + fw::Lowercase(s.audioBitrate) + "kb", {"-b:a", fw::Lowercase(s.audioBitrate) + "k"});
  static const char* const kVideoRates[] = {"", "8500", "5500", "4200"};
  if (s.videoBitrateRow >= 1 && s.videoBitrateRow <= 3) {
    const std::string rate = kVideoRates[s.videoBitrateRow];
    p.Add(" -b " + rate + "kb", {"-b:v", rate + "k"});
  }
  return p;
}

}  // namespace

std::string DvdOptionsText(const DvdSettings& s) { return DvdOptionPieces(s).Text(); }

FfmpegCommand BuildDvdCommand(const DvdSettings& s, const std::string& in, const std::string& out) {
  const Pieces options = DvdOptionPieces(s);
  FfmpegCommand c;
  c.text = " -y -i " + Quoted(in) + options.Text() + " " + Quoted(out);
  c.input = InputArgs(in);
  c.output = options.Args();
  c.output.push_back(out);
  c.outputPath = out;
  return c;
}

}  // namespace encode

namespace Module1 {

std::string make_ffmpeg(const std::string& in, const std::string& out, const std::string& options) {
  return encode::MakeFfmpegCommand(in, out, options).text;
}

}  // namespace Module1
