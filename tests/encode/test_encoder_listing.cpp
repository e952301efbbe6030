#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/Tools.h"

namespace {

using Names = std::vector<std::string>;

// The layout of ffmpeg 5.1's listings, cut down.
const char* kEncoders =
    "Encoders:\n"
    " V..... = Video\n"
    " A..... = Audio\n"
    " S..... = Subtitle\n"
    " .F.... = Frame-level multithreading\n"
    " ------\n"
    " V....D a64multi             Multicolor charset for Commodore 64 (codec a64_multi)\n"
    " V.S... mpeg2video           MPEG-2 video\n"
    " V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC (codec h264)\n"
    " A....D ac3                  ATSC A/52A (AC-3)\n"
    " A....D libmp3lame           libmp3lame MP3 (MPEG audio layer 3) (codec mp3)\n"
    " S..... srt                  SubRip subtitle\n";

const char* kCodecs =
    "Codecs:\n"
    " D..... = Decoding supported\n"
    " .E.... = Encoding supported\n"
    " ..V... = Video codec\n"
    " -------\n"
    " D.VI.S 012v                 Uncompressed 4:2:2 10-bit\n"
    " DEV.LS h264                 H.264 / AVC (encoders: libx264 )\n"
    " DEV.L. mpeg2video           MPEG-2 video\n"
    " DEA.L. mp3                  MP3 (encoders: libmp3lame )\n";

TEST(EncoderListing, KindsAndColumns) {
  struct Case {
    const char* kind;
    Names expected;
  };
  const Case cases[] = {
      {"EV", {"", "a64multi", "mpeg2video", "libx264", "h264"}},
      {"EA", {"", "ac3", "libmp3lame", "mp3"}},
      {"ES", {"", "srt"}},
      // A decoder kind never matches, whatever the listing holds.
      {"DV", {""}},
      {"", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode::ParseEncoderListing(kEncoders, kCodecs, c.kind), c.expected) << c.kind;
  }
}

TEST(EncoderListing, HeaderLinesAndLineEnds) {
  // The legend above the rule looks like an encoder line (" V..... = Video") and must not count.
  EXPECT_EQ(encode::ParseEncoderListing(" V..... = Video\n", "", "EV"), Names{""});
  // Without the rule nothing is read; empty output gives the lone empty element.
  EXPECT_EQ(encode::ParseEncoderListing("", "", "EV"), Names{""});
  // CRLF line ends and a last line without an end.
  EXPECT_EQ(encode::ParseEncoderListing(" ------\r\n V..... flv   Flash\r\n V..... wmv2  WMV", "", "EV"),
            (Names{"", "flv", "wmv2"}));
  // A line too short to hold a name is skipped.
  EXPECT_EQ(encode::ParseEncoderListing(" ------\n V.....\n V..... mjpeg\n", "", "EV"), (Names{"", "mjpeg"}));
}

TEST(EncoderListing, CodecSubstitutionTouchesOnlyCodecValues) {
  const Names audioNone{""};
  const Names videoNone{""};
  const Names args{"-y", "-i", "/tmp/libx264 film.mov", "-c:v", "libx264", "-vcodec", "libxvid",
                   "-acodec", "libmp3lame", "-c:a", "libfaac", "-metadata", "title=libx264",
                   "/out/libx264.mp4"};
  const Names expected{"-y", "-i", "/tmp/libx264 film.mov", "-c:v", "h264", "-vcodec", "mpeg4",
                       "-acodec", "mp3", "-c:a", "aac", "-metadata", "title=libx264", "/out/libx264.mp4"};
  EXPECT_EQ(encode::SubstituteCodecs(args, audioNone, videoNone), expected);

  // Listed encoders stay; a name under the wrong kind of option is left alone.
  const Names all{"", "libx264", "libxvid"};
  const Names audio{"", "libmp3lame", "libfaac"};
  EXPECT_EQ(encode::SubstituteCodecs(args, audio, all), args);
  const Names crossed{"-c:a", "libx264", "-c:v", "libmp3lame"};
  EXPECT_EQ(encode::SubstituteCodecs(crossed, audioNone, videoNone), crossed);
  // An option at the very end has no value to change.
  const Names dangling{"-c:v"};
  EXPECT_EQ(encode::SubstituteCodecs(dangling, audioNone, videoNone), dangling);
}

}  // namespace
