// The ffmpeg argument builder on given settings: the command text of every mode and codec
// label, the argument list that runs, the values the codec rules force, the DVD options.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/Module1.h"
#include "encode/EncodeRun.h"
#include "encode/Export.h"
#include "encode/FfmpegArguments.h"
#include "encode/ShownPicture.h"
#include "framework/core/Text.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using encode::BuildFfmpegCommand;
using encode::EncoderLists;
using encode::FfmpegCommand;
using encode::OutputSettings;

const std::string kIn = "/tmp/run/Movietemp2";
const std::string kOut = "/home/u/Vidéos/mon film.MPG";
const std::string IN = "\"" + kIn + "\"";
const std::string OUT = "\"" + kOut + "\"";

// An ffmpeg that lists every encoder the rules name.
const EncoderLists kAll{{"", "aac", "ac3", "libfaac", "libmp3lame", "mp2", "pcm_s16le"},
                        {"", "mpeg1video", "mpeg2video", "dvvideo", "flv", "h264", "libx264", "libxvid", "msmpeg4v2",
                         "mpeg4", "mjpeg", "wmv2"}};
// One that lacks the four external libraries (libfaac is never there in ffmpeg 5.1).
const EncoderLists kBare{{"", "aac", "ac3", "mp2", "mp3"},
                         {"", "mpeg1video", "mpeg2video", "h264", "mpeg4", "mjpeg", "wmv2"}};

// The worked example: H.264, two threads, 2000 kbit/s, PAL, 4:3, 720 x 576, AC3 at
// 224 kbit/s, no sample rate.
OutputSettings Example() {
  OutputSettings s;
  s.threads = 2;
  s.codecVideo = "H.264";
  s.codecAudio = "AC3";
  s.bitrateVideo = "2000";
  s.bitrateAudio = "224";
  s.sampleRate = "Automatique";
  s.standardRow = 0;
  s.aspectRow = 0;
  s.width = "720";
  s.height = "576";
  s.resizeMethod = "Automatique";
  return s;
}

std::vector<std::string> Args(std::initializer_list<std::string> rest) {
  std::vector<std::string> v = {"-hide_banner", "-nostdin", "-y", "-i", kIn};
  v.insert(v.end(), rest);
  return v;
}

FfmpegCommand Build(OutputSettings& s, const std::string& options = "", const std::string& profile = "",
                    const std::optional<EncoderLists>& installed = kAll) {
  return BuildFfmpegCommand(s, kIn, kOut, options, profile, installed);
}

TEST(FfmpegArguments, TheWorkedExamplesInTextAndInFfmpeg51Form) {
  {
    OutputSettings s = Example();
    const FfmpegCommand c = Build(s);
    EXPECT_EQ(c.text, " -threads 2 -y -i " + IN + " -vcodec h264 -b 2000kb -r 25 -aspect 4:3 -s 720x576 -acodec ac3 -ab 224kb " + OUT);
    EXPECT_EQ(c.Arguments(), Args({"-threads", "2", "-c:v", "libx264", "-b:v", "2000k", "-r", "25", "-aspect", "4:3", "-s",
                                   "720x576", "-c:a", "ac3", "-b:a", "224k", kOut}));
    EXPECT_EQ(c.outputPath, kOut);
  }
  {
    // MPEG-1 forces its values, and the later pieces read them.
    OutputSettings s = Example();
    s.codecVideo = "MPEG-1";
    s.bitrateVideo = "3000";
    s.bitrateAudio = "288";
    s.sampleRate = "32000";
    const FfmpegCommand c = Build(s);
    EXPECT_EQ(c.text, " -threads 2 -y -i " + IN +
                          " -vcodec mpeg1video -b 1150kb -r 25 -aspect 4:3 -s 352x288 -acodec mp2 -ab 224kb -ar 32000 " + OUT);
    EXPECT_EQ(c.Arguments(), Args({"-threads", "2", "-c:v", "mpeg1video", "-b:v", "1150k", "-r", "25", "-aspect", "4:3",
                                   "-s", "352x288", "-c:a", "mp2", "-b:a", "224k", "-ar", "32000", kOut}));
    EXPECT_EQ(s.bitrateVideo, "1150");
    EXPECT_EQ(s.bitrateAudio, "224");
    EXPECT_EQ(s.codecAudio, "MP2");
    EXPECT_EQ(s.width, "352");
    EXPECT_EQ(s.height, "288");
  }
  {
    // DV in NTSC: the target names its standard, and PCM is the signed PCM the DV muxer takes.
    OutputSettings s = Example();
    s.codecVideo = "DV";
    s.standardRow = 1;
    const FfmpegCommand c = Build(s);
    EXPECT_EQ(c.text, " -threads 2 -y -i " + IN +
                          " -target dv -b 2000kb -r 30000/1001 -aspect 4:3 -s 720x480 -acodec pcm_u16le -ab 224kb -ar 48000 " + OUT);
    EXPECT_EQ(c.Arguments(), Args({"-threads", "2", "-target", "ntsc-dv", "-b:v", "2000k", "-r", "30000/1001", "-aspect",
                                   "4:3", "-s", "720x480", "-c:a", "pcm_s16le", "-b:a", "224k", "-ar", "48000", kOut}));
  }
}

struct LabelCase {
  const char* label;
  const char* textPiece;       // the codec piece of the text
  std::vector<std::string> pal;   // its arguments at PAL
  std::vector<std::string> ntsc;  // and at NTSC
  bool restarts;               // the thread option is dropped
};

TEST(FfmpegArguments, EachCodecLabelAtPalAndNtsc) {
  const std::vector<std::string> x264Block = {
      "-flags", "+loop", "-cmp", "256", "-motion-est", "hex", "-subq", "7", "-trellis", "1", "-refs", "5", "-bf", "3",
      "-b-pyramid", "normal", "-weightb", "1", "-mixed-refs", "1", "-8x8dct", "1", "-coder", "1", "-me_range", "16",
      "-g", "250", "-keyint_min", "25", "-sc_threshold", "40", "-i_qfactor", "0.71", "-qmin", "10", "-qmax", "51",
      "-qdiff", "4"};
  std::vector<std::string> x264 = {"-c:v", "libx264"};
  x264.insert(x264.end(), x264Block.begin(), x264Block.end());
  const std::vector<LabelCase> cases = {
      {"MPEG-1", " -vcodec mpeg1video", {"-c:v", "mpeg1video"}, {"-c:v", "mpeg1video"}, false},
      {"MPEG-2", " -vcodec mpeg2video", {"-c:v", "mpeg2video"}, {"-c:v", "mpeg2video"}, false},
      {"DVD", " -target dvd", {"-target", "pal-dvd"}, {"-target", "ntsc-dvd"}, false},
      {"DV", " -target dv", {"-target", "pal-dv"}, {"-target", "ntsc-dv"}, false},
      {"Flash", " -vcodec flv", {"-c:v", "flv"}, {"-c:v", "flv"}, true},
      {"H.264", " -vcodec h264", {"-c:v", "libx264"}, {"-c:v", "libx264"}, false},
      {"x264",
       " -vcodec libx264 -flags +loop+mv4 -cmp 256 -me_method hex -subq 7 -trellis 1 -refs 5 -bf 3 -flags2 "
       "+bpyramid+wpred+mixed_refs+dct8x8 -coder 1 -me_range 16 -g 250 -keyint_min 25 -sc_threshold 40 -i_qfactor "
       "0.71 -qmin 10 -qmax 51 -qdiff 4",
       x264, x264, false},
      {"XviD", " -vcodec libxvid", {"-c:v", "libxvid"}, {"-c:v", "libxvid"}, false},
      {"DivX", " -vcodec msmpeg4v2", {"-c:v", "msmpeg4v2"}, {"-c:v", "msmpeg4v2"}, true},
      {"MPEG-4", " -vcodec mpeg4", {"-c:v", "mpeg4"}, {"-c:v", "mpeg4"}, false},
      {"MJPEG", " -vcodec mjpeg", {"-c:v", "mjpeg"}, {"-c:v", "mjpeg"}, true},
      {"Windows Media", " -vcodec wmv2", {"-c:v", "wmv2"}, {"-c:v", "wmv2"}, true},
  };
  for (const auto& c : cases) {
    for (int row : {0, 1}) {
      OutputSettings s = Example();
      s.threads = 4;
      s.codecVideo = c.label;
      s.standardRow = row;
      const FfmpegCommand built = Build(s);
      const std::string head = c.restarts ? " -y -i " + IN : " -threads 4 -y -i " + IN;
      EXPECT_EQ(built.text.rfind(head + c.textPiece + " ", 0), 0u) << c.label << " row " << row << ": " << built.text;
      EXPECT_NE(built.text.find(row == 0 ? " -r 25 " : " -r 30000/1001 "), std::string::npos) << c.label;
      std::vector<std::string> expected = c.restarts ? std::vector<std::string>{} : std::vector<std::string>{"-threads", "4"};
      const auto& piece = row == 0 ? c.pal : c.ntsc;
      expected.insert(expected.end(), piece.begin(), piece.end());
      const std::vector<std::string> output(built.output.begin(), built.output.begin() + static_cast<long>(expected.size()));
      EXPECT_EQ(output, expected) << c.label << " row " << row;
      EXPECT_EQ(built.output.back(), kOut);
    }
  }
}

TEST(FfmpegArguments, ValuesTheCodecRulesForce) {
  struct Case {
    const char* what;
    const char* codec;
    int standardRow;
    OutputSettings before;  // only the fields set below matter
    OutputSettings after;
  };
  auto with = [](auto change) {
    OutputSettings s = Example();
    change(s);
    return s;
  };
  const std::vector<Case> cases = {
      {"MPEG-1 keeps an audio rate found inside the list", "MPEG-1", 0, with([](auto& s) { s.bitrateAudio = "24"; }),
       with([](auto& s) {
         s.bitrateAudio = "24", s.codecAudio = "MP2", s.width = "352", s.height = "288", s.sampleRate = "44100";
       })},
      {"MPEG-1 forces 224 for an automatic audio rate, 240 lines in NTSC, keeps 2000 kbit/s", "MPEG-1", 1,
       with([](auto& s) { s.bitrateAudio = "Automatique"; }), with([](auto& s) {
         s.bitrateAudio = "224", s.codecAudio = "MP2", s.width = "352", s.height = "240", s.sampleRate = "44100";
       })},
      {"MPEG-2 keeps AC3, forces 48000", "MPEG-2", 0, Example(), with([](auto& s) { s.sampleRate = "48000"; })},
      {"MPEG-2 turns AAC into MP2", "MPEG-2", 0, with([](auto& s) { s.codecAudio = "AAC"; }),
       with([](auto& s) { s.codecAudio = "MP2", s.sampleRate = "48000"; })},
      {"DVD keeps a height of 28 (inside 576*288)", "DVD", 0, with([](auto& s) { s.height = "28"; }),
       with([](auto& s) { s.height = "28", s.sampleRate = "48000"; })},
      {"DVD in PAL turns 480 lines into 576, caps the bit rate", "DVD", 0, with([](auto& s) {
         s.height = "480", s.bitrateVideo = "9800", s.width = "640";
       }),
       with([](auto& s) { s.height = "576", s.bitrateVideo = "8500", s.width = "720", s.sampleRate = "48000"; })},
      {"DVD in NTSC turns 576 lines into 480, an empty width into 720", "DVD", 1, with([](auto& s) { s.width = ""; }),
       with([](auto& s) { s.height = "480", s.width = "720", s.sampleRate = "48000"; })},
      {"DV forces PCM and the standard's frame", "DV", 0, with([](auto& s) { s.width = "1280", s.height = "720"; }),
       with([](auto& s) { s.codecAudio = "PCM", s.sampleRate = "48000"; })},
      {"Flash turns AC3 into AAC", "Flash", 0, Example(), with([](auto& s) { s.codecAudio = "AAC"; })},
      {"Flash with MP3 takes a rate the FLV container accepts", "Flash", 0,
       with([](auto& s) { s.codecAudio = "MP3", s.sampleRate = "32000"; }),
       with([](auto& s) { s.codecAudio = "MP3", s.sampleRate = "44100"; })},
      {"Windows Media turns AAC into MP3", "Windows Media", 0, with([](auto& s) { s.codecAudio = "AAC"; }),
       with([](auto& s) { s.codecAudio = "MP3"; })},
      {"H.264 forces nothing", "H.264", 1, with([](auto& s) { s.width = "", s.codecAudio = "OGG"; }),
       with([](auto& s) { s.width = "", s.codecAudio = "OGG"; })},
  };
  for (const auto& c : cases) {
    OutputSettings s = c.before;
    s.codecVideo = c.codec;
    s.standardRow = c.standardRow;
    Build(s);
    EXPECT_EQ(s.codecAudio, c.after.codecAudio) << c.what;
    EXPECT_EQ(s.bitrateVideo, c.after.bitrateVideo) << c.what;
    EXPECT_EQ(s.bitrateAudio, c.after.bitrateAudio) << c.what;
    EXPECT_EQ(s.sampleRate, c.after.sampleRate) << c.what;
    EXPECT_EQ(s.width, c.after.width) << c.what;
    EXPECT_EQ(s.height, c.after.height) << c.what;
  }
}

TEST(FfmpegArguments, OptionalPiecesAndFreeOptions) {
  OutputSettings s = Example();
  s.codecVideo = "MPEG-4";
  s.threads = 0;
  s.deinterlace = true;
  s.resizeMethod = "lanczos";
  s.codecAudio = "PCM";
  s.bitrateAudio = "Automatique";
  s.sampleRate = "44100";
  s.aspectRow = 1;
  s.otherParam = "-metadata title='Mon film' -g 12";
  const FfmpegCommand c = Build(s);
  EXPECT_EQ(c.text, " -y -i " + IN +
                        " -vcodec mpeg4 -deinterlace -sws_flags lanczos -b 2000kb -r 25 -aspect 16:9 -s 720x576 -acodec "
                        "pcm_u16le -ar 44100 -metadata title='Mon film' -g 12 " + OUT);
  EXPECT_EQ(c.Arguments(), Args({"-c:v", "mpeg4", "-vf", "yadif", "-sws_flags", "lanczos", "-b:v", "2000k", "-r", "25",
                                 "-aspect", "16:9", "-s", "720x576", "-c:a", "pcm_s16le", "-ar", "44100", "-metadata",
                                 "title=Mon film", "-g", "12", kOut}));

  // "Automatique" in any case, or no scaler row at all, gives no -sws_flags; OGG and an
  // automatic audio codec give no audio encoder.
  for (const char* method : {"automatique", "AUTOMATIQUE", ""}) {
    OutputSettings t = Example();
    t.resizeMethod = method;
    t.codecAudio = "OGG";
    const FfmpegCommand d = Build(t);
    EXPECT_EQ(d.text.find("-sws_flags"), std::string::npos) << method;
    EXPECT_EQ(d.text.find("-acodec"), std::string::npos) << method;
  }
}

// ffmpeg keeps only the last -vf: the deinterlacer and the user's filters go as one chain,
// the deinterlacer first, at the place of the first -vf.
TEST(FfmpegArguments, VideoFiltersMakeOneChain) {
  OutputSettings s = Example();
  s.threads = 0;
  s.deinterlace = true;
  s.otherParam = "-vf hflip,scale=320:240 -g 12 -filter:v vflip";
  const FfmpegCommand c = Build(s);
  EXPECT_EQ(c.Arguments(), Args({"-c:v", "libx264", "-vf", "yadif,hflip,scale=320:240,vflip", "-b:v", "2000k", "-r", "25",
                                 "-aspect", "4:3", "-s", "720x576", "-c:a", "ac3", "-b:a", "224k", "-g", "12", kOut}));
  // The text keeps the classic spelling, as the debug log shows it.
  EXPECT_NE(c.text.find(" -deinterlace "), std::string::npos);

  const struct {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"-c:v", "mpeg4"}, {"-c:v", "mpeg4"}},
      {{"-vf", "yadif", "-g", "12"}, {"-vf", "yadif", "-g", "12"}},
      {{"-vf", "yadif", "-r", "25", "-vf", "hflip", "out.mp4"}, {"-vf", "yadif,hflip", "-r", "25", "out.mp4"}},
      {{"-filter:v", "hflip", "-vf", "vflip"}, {"-vf", "hflip,vflip"}},
      {{"-c:v", "mpeg4", "-vf"}, {"-c:v", "mpeg4", "-vf"}},
  };
  for (const auto& k : cases) EXPECT_EQ(encode::MergeVideoFilters(k.in), k.out) << fw::Join(k.in, " ");
}

TEST(FfmpegArguments, ProfileAndOptionsModes) {
  const std::string profile = "DVD PAL^-target pal-dvd -aspect 16:9^MPG^720^576^PAL";
  {
    // A profile replaces the manual pieces, and its extension the output's; MPEG-1 still forces.
    OutputSettings s = Example();
    s.codecVideo = "MPEG-1";
    s.categorieRow = 2;
    s.otherParam = "-metadata title=\"Été 2009\"";
    const std::string out = "/home/u/film.avi";
    const FfmpegCommand c = BuildFfmpegCommand(s, kIn, out, "", profile, kAll);
    EXPECT_EQ(c.text, " -y -i " + IN + " -target pal-dvd -aspect 16:9 -metadata title=\"Été 2009\" \"/home/u/film.MPG\"");
    EXPECT_EQ(c.Arguments(), Args({"-target", "pal-dvd", "-aspect", "16:9", "-metadata", "title=Été 2009", "/home/u/film.MPG"}));
    EXPECT_EQ(c.outputPath, "/home/u/film.MPG");
    EXPECT_EQ(s.width, "352") << "the manual rule still forced its values";
  }
  {
    // No such profile: no options and no extension.
    OutputSettings s = Example();
    s.categorieRow = 1;
    const FfmpegCommand c = BuildFfmpegCommand(s, kIn, "/home/u/film.MPG", "", "", kAll);
    EXPECT_EQ(c.text, " -y -i " + IN + "  \"/home/u/film.\"");
  }
  {
    // An options text wins over the profile, and the output keeps its extension.
    OutputSettings s = Example();
    s.categorieRow = 2;
    const FfmpegCommand c = Build(s, "-c:v mpeg4 -q:v 3", profile);
    EXPECT_EQ(c.text, " -y -i " + IN + " -c:v mpeg4 -q:v 3 " + OUT);
    EXPECT_EQ(c.Arguments(), Args({"-c:v", "mpeg4", "-q:v", "3", kOut}));
    EXPECT_EQ(c.outputPath, kOut);
  }
}

TEST(FfmpegArguments, TwoPassesPutThePassOptionsAfterTheInput) {
  OutputSettings s = Example();
  const FfmpegCommand c = Build(s);
  const std::string prefix = kOut + ".log";
  for (int pass : {1, 2}) {
    EXPECT_EQ(encode::PassText(pass, prefix), " -pass " + std::to_string(pass) + " -passlogfile " + prefix);
    const auto args = c.Arguments(pass, prefix);
    ASSERT_GT(args.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 9),
              (std::vector<std::string>{"-hide_banner", "-nostdin", "-y", "-i", kIn, "-pass", std::to_string(pass),
                                        "-passlogfile", prefix}));
    EXPECT_EQ(std::vector<std::string>(args.begin() + 9, args.end()), c.output);
  }
  // A second call sees the values the first forced: both passes get the same arguments.
  OutputSettings m = Example();
  m.codecVideo = "MPEG-1";
  m.bitrateVideo = "3000";
  const FfmpegCommand first = Build(m);
  const FfmpegCommand second = Build(m);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(first.output, second.output);
}

TEST(FfmpegArguments, EncodersFfmpegLacksAreReplacedInCodecValuesOnly) {
  OutputSettings s = Example();
  s.codecVideo = "x264";
  s.codecAudio = "MP3";
  const std::string out = "/home/u/libx264 libmp3lame.MP4";
  const FfmpegCommand c = BuildFfmpegCommand(s, kIn, out, "", "", kBare);
  EXPECT_NE(c.text.find(" -vcodec h264 -flags +loop+mv4"), std::string::npos) << c.text;
  EXPECT_NE(c.text.find(" -acodec mp3 "), std::string::npos) << c.text;
  EXPECT_NE(c.text.find("\"" + out + "\""), std::string::npos) << "the file name keeps its text";
  EXPECT_EQ(c.output.back(), out);
  EXPECT_EQ(c.output[2], "-c:v");
  EXPECT_EQ(c.output[3], "h264");

  OutputSettings x = Example();
  x.codecVideo = "XviD";
  x.codecAudio = "AAC";
  const FfmpegCommand d = BuildFfmpegCommand(x, kIn, kOut, "", "", kBare);
  EXPECT_NE(d.text.find(" -vcodec mpeg4 "), std::string::npos) << d.text;
  EXPECT_NE(d.text.find(" -acodec aac "), std::string::npos) << d.text;

  // Without a listing every name stays as built.
  OutputSettings y = Example();
  y.codecVideo = "XviD";
  EXPECT_NE(BuildFfmpegCommand(y, kIn, kOut, "", "", std::nullopt).text.find(" -vcodec libxvid "), std::string::npos);
}

TEST(FfmpegArguments, SplittingFreeOptions) {
  using V = std::vector<std::string>;
  EXPECT_EQ(encode::SplitOptions(""), V{});
  EXPECT_EQ(encode::SplitOptions("   "), V{});
  EXPECT_EQ(encode::SplitOptions(" -g  12\t-bf 2 "), (V{"-g", "12", "-bf", "2"}));
  EXPECT_EQ(encode::SplitOptions("-metadata title=\"Mon film\""), (V{"-metadata", "title=Mon film"}));
  EXPECT_EQ(encode::SplitOptions("-vf 'scale=640:-2, hflip' x"), (V{"-vf", "scale=640:-2, hflip", "x"}));
  EXPECT_EQ(encode::SplitOptions("\"\" a\"b c\"d"), (V{"", "ab cd"}));
  EXPECT_EQ(encode::SplitOptions("$(rm -rf ~) `x`"), (V{"$(rm", "-rf", "~)", "`x`"}));
}

TEST(FfmpegArguments, DvdOptions) {
  struct Case {
    bool pal;
    const char* aspect;
    const char* codec;
    int audioRow;
    const char* audioRate;
    int videoRow;
    const char* text;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {true, "16:9", "AC3", 0, "Automatique", 0, " -target pal-dvd -aspect 16:9 -acodec ac3",
       {"-target", "pal-dvd", "-aspect", "16:9", "-c:a", "ac3"}},
      {true, "16:9", "MP2", 7, "384", 2, " -target pal-dvd -aspect 16:9 -acodec mp2 -ab 384kb -b 5500kb",
       {"-target", "pal-dvd", "-aspect", "16:9", "-c:a", "mp2", "-b:a", "384k", "-b:v", "5500k"}},
      {false, "4:3", "AC3", 3, "192", 1, " -target ntsc-dvd -aspect 4:3 -acodec ac3 -ab 192kb -b 8500kb",
       {"-target", "ntsc-dvd", "-aspect", "4:3", "-c:a", "ac3", "-b:a", "192k", "-b:v", "8500k"}},
      {false, "16:9", "MP2", 0, "Automatique", 3, " -target ntsc-dvd -aspect 16:9 -acodec mp2 -b 4200kb",
       {"-target", "ntsc-dvd", "-aspect", "16:9", "-c:a", "mp2", "-b:v", "4200k"}},
  };
  for (const auto& c : cases) {
    encode::DvdSettings s{c.pal, c.aspect, c.codec, c.audioRow, c.audioRate, c.videoRow};
    EXPECT_EQ(encode::DvdOptionsText(s), c.text);
    const FfmpegCommand command = encode::BuildDvdCommand(s, kIn, "/d/dvd_video/temp/movietemp.mpg");
    EXPECT_EQ(command.text, " -y -i " + IN + c.text + " \"/d/dvd_video/temp/movietemp.mpg\"");
    std::vector<std::string> expected = {"-hide_banner", "-nostdin", "-y", "-i", kIn};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    expected.push_back("/d/dvd_video/temp/movietemp.mpg");
    EXPECT_EQ(command.Arguments(), expected) << c.text;
  }
}

// What an encode's arguments make of the picture: the frame and the aspect a player shows,
// as ffmpeg 5.1 and its encoders store them.
TEST(FfmpegArguments, TheShapeAMovieIsShownIn) {
  struct Case {
    std::vector<std::string> args;
    const char* extension;
    bool pal;
    int w, h;       // the frame
    double aspect;  // 0: the frame's own
  };
  const encode::FrameSize drawn{800, 600};
  const std::vector<Case> cases = {
      {{"-c:v", "libx264"}, "MP4", true, 800, 600, 0},
      {{"-s", "720x576", "-aspect", "16:9"}, "MOV", true, 720, 576, 16.0 / 9.0},
      {{"-aspect", "16/9", "-s", "720x576"}, "MOV", true, 720, 576, 16.0 / 9.0},
      {{"-s", "720x576", "-aspect", "1.85"}, "MOV", true, 720, 576, 1.85},
      {{"-s", "720x576", "-aspect", "4:3", "-aspect", "16:9"}, "MOV", true, 720, 576, 16.0 / 9.0},
      // Sizes ffmpeg names are not read: the drawing's size stays.
      {{"-s", "hd720"}, "MOV", true, 800, 600, 0},
      // An aspect and no size: the movie takes the drawing's size, drawn at the aspect.
      {{"-aspect", "16:9"}, "MP4", true, 1067, 600, 16.0 / 9.0},
      {{"-target", "pal-dvd"}, "MPG", false, 720, 576, 0},
      {{"-target", "dvd"}, "MPG", false, 720, 480, 0},
      {{"-target", "film-dvd", "-aspect", "4:3"}, "MPG", true, 720, 480, 4.0 / 3.0},
      {{"-target", "ntsc-svcd", "-aspect", "16:9"}, "MPG", true, 480, 480, 16.0 / 9.0},
      // MPEG-2 knows square pixels, 4:3, 16:9 and 2.21:1; MPEG-1 its fourteen pixel shapes.
      {{"-c:v", "mpeg2video", "-s", "720x576", "-aspect", "2.35"}, "MPG", true, 720, 576, 2.21},
      {{"-target", "pal-vcd", "-aspect", "4:3"}, "MPG", true, 352, 288, 352 / 0.9157 / 288},
      {{"-s", "352x288", "-aspect", "16:9"}, "MPG", true, 352, 288, 352 / 0.6735 / 288},
      // DV is 4:3 or 16:9, flagged or not.
      {{"-target", "pal-dv"}, "DV", true, 720, 576, 4.0 / 3.0},
      {{"-target", "ntsc-dv", "-aspect", "2.35"}, "DV", true, 720, 480, 16.0 / 9.0},
      {{"-target", "pal-dv", "-aspect", "1.6"}, "MOV", true, 720, 576, 4.0 / 3.0},
      // A QuickTime or AVI file keeps the aspect asked for, whatever its video says.
      {{"-c:v", "dvvideo", "-s", "720x576", "-aspect", "1.6"}, "MOV", true, 720, 576, 1.6},
      {{"-c:v", "mpeg2video", "-s", "720x576", "-aspect", "2.35"}, "MOV", true, 720, 576, 2.35},
      {{"-c:v", "msmpeg4v2", "-s", "720x576", "-aspect", "4:3"}, "AVI", true, 720, 576, 4.0 / 3.0},
      // Flash video in its own file has no aspect; in another file it has.
      {{"-c:v", "flv", "-s", "720x576", "-aspect", "16:9"}, "FLV", true, 720, 576, 0},
      {{"-c:v", "flv", "-s", "720x576", "-aspect", "16:9"}, "AVI", true, 720, 576, 16.0 / 9.0},
      {{"-aspect", "16:9"}, "FLV", true, 800, 600, 0},
      // The format ffmpeg is told to write, whatever the name.
      {{"-c:v", "flv", "-s", "720x576", "-aspect", "16:9", "-f", "flv"}, "AVI", true, 720, 576, 0},
      {{"-target", "pal-dv", "-aspect", "1.6", "-f", "mov"}, "DV", true, 720, 576, 1.6},
      {{"-s", "720x576", "-aspect", "0"}, "MOV", true, 720, 576, 0},
      {{"-s", "720x576", "-aspect", "abc"}, "MOV", true, 720, 576, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fw::Join(c.args, " ") + " " + c.extension);
    const encode::ShownPicture shown = encode::ShownByEncode(c.args, drawn, c.extension, c.pal);
    EXPECT_EQ(shown.frame.width, c.w);
    EXPECT_EQ(shown.frame.height, c.h);
    EXPECT_NEAR(shown.aspect, c.aspect, 1e-6);
  }
  EXPECT_EQ(encode::DrawSizeFor({{720, 576}, 0}).width, 720);
  EXPECT_EQ(encode::DrawSizeFor({{720, 576}, 4.0 / 3.0}).width, 768);
  EXPECT_EQ(encode::DrawSizeFor({{720, 480}, 16.0 / 9.0}).width, 854);
  EXPECT_EQ(encode::DrawSizeFor({{0, 576}, 16.0 / 9.0}).width, 0);
  EXPECT_EQ(encode::DrawSizeFor({{720, 576}, 1e12}).width, 1000000000) << "past every size, refused later";
}

// The slideshow is drawn for the shape its movie is shown in: a movie flagged with a display
// aspect is drawn at its frame's height times that aspect (the encoder scales it into the
// frame), one flagged with nothing at its frame's own size.
TEST(FfmpegArguments, RenderSizeAndOutputPathOfAnExport) {
  struct Case {
    const char* codec;
    int standardRow;
    int aspectRow;
    const char* width;
    const char* height;
    const char* other;  // otherparam
    const char* extension;
    int categorieRow;
    const char* profile;
    int w, h;  // drawn
    int storedWidth;
  };
  const std::vector<Case> cases = {
      {"H.264", 0, 0, "720", "576", "", "MOV", 0, "", 768, 576, 720},
      {"H.264", 1, 0, "720", "480", "", "MOV", 0, "", 640, 480, 720},
      {"H.264", 0, 0, "1000", "1000", "", "MOV", 0, "", 1334, 1000, 1000},
      {"H.264", 0, 1, "1280", "720", "", "MOV", 0, "", 1280, 720, 1280},
      {"H.264", 0, 1, "720", "576", "", "MOV", 0, "", 1024, 576, 720},
      {"x264", 0, 0, "640", "480", "", "MP4", 0, "", 640, 480, 640},
      {"XviD", 0, 0, "720", "576", "", "AVI", 0, "", 768, 576, 720},
      // The frame the codec forces, not the fields' (1280 x 720 before the export).
      {"DV", 0, 1, "1280", "720", "", "DV", 0, "", 1024, 576, 720},
      {"DV", 1, 1, "1280", "720", "", "DV", 0, "", 854, 480, 720},
      {"DV", 0, 0, "720", "576", "", "DV", 0, "", 768, 576, 720},
      {"DVD", 0, 0, "1280", "720", "", "MPG", 0, "", 768, 576, 720},
      {"DVD", 1, 1, "720", "480", "", "MPG", 0, "", 854, 480, 720},
      // MPEG-1 keeps the nearest of its pixel shapes: 16:9 on 352 x 288 is shown 1.815 to 1.
      {"MPEG-1", 0, 0, "320", "240", "", "MPG", 0, "", 385, 288, 352},
      {"MPEG-1", 0, 1, "320", "240", "", "MPG", 0, "", 523, 288, 352},
      {"MPEG-2", 0, 1, "720", "576", "", "MPG", 0, "", 1024, 576, 720},
      // Flash has no place for an aspect in its file: shown at the frame's own shape.
      {"Flash", 0, 0, "720", "576", "", "FLV", 0, "", 720, 576, 720},
      // No aspect row: nothing flagged.
      {"MPEG-2", 0, -1, "640", "480", "", "MPG", 0, "", 640, 480, 640},
      // The last aspect ffmpeg is given is the one it keeps.
      {"H.264", 0, 0, "720", "576", "-aspect 16:9", "MOV", 0, "", 1024, 576, 720},
      // A profile: its own options and size.
      {"MPEG-2", 0, 1, "64", "48", "", "MPG", 2, "DVD PAL^-target pal-dvd^MPG^720^576^PAL", 720, 576, 720},
      {"MPEG-2", 0, 1, "64", "48", "", "MPG", 2, "DVD PAL^-target pal-dvd -aspect 4:3^MPG^720^576^PAL", 768, 576, 720},
      {"MPEG-2", 1, 0, "64", "48", "", "MPG", 3, "DVD NTSC^-target ntsc-dvd -aspect 4:3^MPG^720^480^NTSC", 640, 480, 720},
      {"H.264", 0, 0, "64", "48", "", "MOV", 2, "DV PAL^-target pal-dv^DV^720^576^PAL", 768, 576, 720},
      {"H.264", 1, 0, "64", "48", "", "MOV", 3, "DV NTSC^-target ntsc-dv^DV^720^480^NTSC", 640, 480, 720},
      {"H.264", 0, 0, "64", "48", "", "MOV", 2, "VCD PAL^-target pal-vcd^MPG^352^288^PAL", 352, 288, 352},
      {"H.264", 1, 1, "64", "48", "", "MOV", 1, "Web^-c:v libx264^MP4^0^0^PAL", 64, 48, 64},
      {"H.264", 0, 0, "64", "48", "", "MOV", 5, "Web HD^-c:v libx264^MP4^1280^720^PAL", 1280, 720, 1280},
      // An aspect and no size: the frame is the drawing, at the aspect asked for.
      {"H.264", 0, 0, "720", "576", "", "MOV", 1, "Large^-c:v libx264 -aspect 16:9^MP4^0^0^PAL", 1024, 576, 1024},
      // A size given by the options: the frame the movie has, at its own shape.
      {"H.264", 0, 0, "1280", "720", "", "MOV", 1, "Petit^-c:v libx264 -s 320x240^MP4^0^0^PAL", 320, 240, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.width + "x" + c.height + " aspect row " +
                 std::to_string(c.aspectRow) + " " + c.other + " " + c.profile);
    OutputSettings s = Example();
    s.codecVideo = c.codec;
    s.standardRow = c.standardRow;
    s.categorieRow = c.categorieRow;
    s.aspectRow = c.aspectRow;
    s.width = c.width;
    s.height = c.height;
    s.otherParam = c.other;
    const encode::RenderSizes sizes = encode::ExportRenderSize(s, c.profile, c.extension);
    EXPECT_EQ(sizes.drawn.width, c.w);
    EXPECT_EQ(sizes.drawn.height, c.h);
    // Stored at the frame the encoder writes, which it then has no need to scale.
    EXPECT_EQ(sizes.stored.width, c.storedWidth);
    EXPECT_EQ(sizes.stored.height, c.h);
  }
  // The every-profile run: the profile's options and extension, whatever the tab says.
  OutputSettings s = Example();
  s.codecVideo = "Flash";
  EXPECT_EQ(encode::EncodeRenderSize(s, "-target pal-dvd -aspect 16:9", "", "MPG").drawn.width, 1024);
  EXPECT_EQ(encode::EncodeRenderSize(s, "-target pal-dvd -aspect 16:9", "", "MPG").stored.width, 720);
  EXPECT_EQ(encode::EncodeRenderSize(s, "-c:v flv", "", "FLV").drawn.width, 720);
  EXPECT_EQ(encode::EncodeRenderSize(s, "-c:v flv -aspect 16:9", "", "AVI").drawn.width, 1024) << "AVI keeps an aspect";

  EXPECT_EQ(encode::OutputPathFor("/v/mon film", "MPG"), "/v/mon film.MPG");
  EXPECT_EQ(encode::OutputPathFor("/v/mon film.mpg", "MPG"), "/v/mon film.mpg");
  EXPECT_EQ(encode::OutputPathFor("/v/film.avi", "MOV"), "/v/film.avi.MOV");
  EXPECT_EQ(encode::OutputPathFor("/v/.MPG", "MPG"), "/v/.MPG.MPG");
  EXPECT_EQ(encode::OutputPathFor("/v.MPG/film", "MPG"), "/v.MPG/film.MPG");

  // The profile's standard, read one way by both runs.
  const struct {
    const char* standard;
    std::optional<int> row;
  } standards[] = {{"NTSC", 1}, {"ntsc", 1}, {"Ntsc", 1}, {"PAL", 0}, {"pal", 0}, {"SECAM", std::nullopt},
                   {"", std::nullopt}, {"NTSC ", std::nullopt}};
  for (const auto& c : standards)
    EXPECT_EQ(encode::ProfileStandardRow(std::string("P^-c:v mpeg4^AVI^0^0^") + c.standard), c.row) << c.standard;

  EXPECT_TRUE(encode::ValidFrameSide("720"));
  for (const char* bad : {"", "0", "-5", "0.5", "abc"}) EXPECT_FALSE(encode::ValidFrameSide(bad)) << bad;
}

}  // namespace

namespace {

// The builder as the runs call it: settings read from the main window, forced values written
// back into its controls (with an ffmpeg that lists libx264 and libxvid but not libmp3lame).
class WindowArgumentsTest : public testmw::MainWindowTest {
 protected:
  void Choose(const char* popup, const std::string& text) {
    auto& p = Popup(popup);
    p.SetListIndex(Module1::get_index(p, text));
    ASSERT_EQ(fw::Uppercase(p.Text()), fw::Uppercase(text)) << popup;
  }
};

TEST_F(WindowArgumentsTest, TheCodecRulesForceTheirValuesIntoTheControls) {
  Module1::nbrthread = 2;
  Choose("Codec_video", "MPEG-1");
  Choose("Bitrate_video", "3000");
  Choose("Bitrate_audio", "288");
  Choose("Codec_audio", "AC3");
  Choose("Sample_rate", "32000");
  Choose("Aspect_ratio", "4:3");
  Choose("PopupMenu6", "PAL 25.00 ips");
  Field("video_width").SetText("720");
  Field("video_height").SetText("576");
  EXPECT_EQ(Module1::make_ffmpeg(kIn, kOut, ""),
            " -threads 2 -y -i " + IN + " -vcodec mpeg1video -b 1150kb -r 25 -aspect 4:3 -s 352x288 -acodec mp2 -ab 224kb -ar 32000 " + OUT);
  EXPECT_EQ(Popup("Bitrate_video").Text(), "1150");
  EXPECT_EQ(Popup("Bitrate_audio").Text(), "224");
  EXPECT_EQ(Popup("Codec_audio").Text(), "MP2");
  EXPECT_EQ(Field("video_width").Text(), "352");
  EXPECT_EQ(Field("video_height").Text(), "288");
  // The codec's frame is no shape chosen: the aspect stays, and the size popup names the size.
  EXPECT_EQ(Popup("PopupMenu4").Text(), "CIF");
  EXPECT_EQ(Popup("Aspect_ratio").Text(), "4:3");
  Choose("PopupMenu4", "HD720 ou HD READY");
  ASSERT_EQ(Popup("Aspect_ratio").Text(), "16:9");
  Choose("Codec_video", "DV");
  Module1::make_ffmpeg(kIn, kOut, "");
  EXPECT_EQ(Field("video_width").Text(), "720");
  EXPECT_EQ(Popup("PopupMenu4").Text(), "libre");
  EXPECT_EQ(Popup("Aspect_ratio").Text(), "16:9");
  // A frame the user then sets follows its shape as before.
  Choose("PopupMenu4", "VGA");
  EXPECT_EQ(Popup("Aspect_ratio").Text(), "4:3");
  Choose("Codec_video", "MPEG-1");

  // With a profile the profile's arguments run, and the rule still forces its values.
  Choose("Codec_video", "Windows Media");
  Choose("Codec_audio", "AAC");
  Popup("Categorie").SetListIndex(2);
  ASSERT_EQ(Popup("Modele").Text(), "DVD PAL");
  const encode::FfmpegCommand c = encode::MakeFfmpegCommand(kIn, kOut, "");
  EXPECT_EQ(c.text, " -y -i " + IN + " -target pal-dvd -aspect 4:3 \"/home/u/Vidéos/mon film.MPG\"");
  EXPECT_EQ(Popup("Codec_audio").Text(), "MP3");

  // Back to manual: libmp3lame is not listed, so the audio encoder becomes mp3 in both forms.
  Popup("Categorie").SetListIndex(0);
  const encode::FfmpegCommand m = encode::MakeFfmpegCommand(kIn, kOut, "");
  EXPECT_NE(m.text.find(" -vcodec wmv2 "), std::string::npos) << m.text;
  EXPECT_NE(m.text.find(" -acodec mp3 "), std::string::npos) << m.text;
  EXPECT_NE(std::find(m.output.begin(), m.output.end(), "mp3"), m.output.end());
}

}  // namespace
