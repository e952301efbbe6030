// The external programs (ffmpeg, dvdauthor, mkisofs) and what the installed ffmpeg can encode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Module1 {

// The path of an external program: the file of that name beside the executable, else the first
// executable of that name on the PATH; "" when it is found nowhere. "mkisofs" is also looked
// for as "genisoimage", which takes the same arguments. A program found beside the executable
// is written to the debug log.
std::string get_cmd_soft(const std::string& name);

// The encoders of one kind that the installed ffmpeg offers: "EV" video, "EA" audio ("ES"
// subtitles). Element 0 is always "", then the encoder names and the codec names of that kind
// that ffmpeg can encode, in ffmpeg's order; only "" when ffmpeg is found nowhere. No list at
// all (nullopt) when ffmpeg is there but cannot be started.
std::optional<std::vector<std::string>> get_ffmpeg_format(const std::string& kind);

// Adapts an ffmpeg argument list to the installed program: an encoder named by a codec option
// (-c:v, -vcodec, -c:a, -acodec, ...) that ffmpeg does not offer is replaced by the closest one
// it has (libxvid -> mpeg4, libx264 -> h264, libmp3lame -> mp3, libfaac -> aac). Nothing else
// of the list is touched: file names and free options keep their text.
std::vector<std::string> find_codec(std::vector<std::string> args);

}  // namespace Module1

namespace encode {

// The encoders the installed ffmpeg offers, of both kinds (get_ffmpeg_format "EA" and "EV").
struct EncoderLists {
  std::vector<std::string> audio;
  std::vector<std::string> video;
};

// How long, in milliseconds, ffmpeg may take to list its encoders before it is stopped and
// taken as listing nothing (tests shorten it).
int& ListingTimeLimitMs();

// Both lists from one pair of listings; none when ffmpeg is found nowhere, cannot be started,
// or lists nothing (nothing is then known to be missing).
std::optional<EncoderLists> InstalledEncoders();
// How a listing runs: ffmpeg's path and the arguments give what it wrote, or none when it could
// not be run to its end.
using ListingRunner =
    std::function<std::optional<std::string>(const std::string& ffmpeg, const std::vector<std::string>& args)>;
// The same, each listing run by `run` (for a caller that keeps to a time of its own).
std::optional<EncoderLists> InstalledEncoders(const ListingRunner& run);

// The parsing behind get_ffmpeg_format: `encoders` is the output of `ffmpeg -hide_banner
// -encoders`, `codecs` that of `ffmpeg -hide_banner -codecs`. Lines may end in LF or CRLF.
// Encoder names come first, then codec names not already listed.
std::vector<std::string> ParseEncoderListing(const std::string& encoders, const std::string& codecs,
                                             const std::string& kind);

// The substitution rule of find_codec on given encoder lists (no ffmpeg run).
std::vector<std::string> SubstituteCodecs(std::vector<std::string> args,
                                          const std::vector<std::string>& audioEncoders,
                                          const std::vector<std::string>& videoEncoders);

// The same rule on a command text: an encoder name that follows a codec option as the next
// blank-separated word is replaced; double-quoted paths and everything else keep their text.
std::string SubstituteCodecsInText(const std::string& text, const std::vector<std::string>& audioEncoders,
                                   const std::vector<std::string>& videoEncoders);

// The French message shown when a command needs a program that is found nowhere.
std::string MissingToolMessage(const std::string& name);

}  // namespace encode
