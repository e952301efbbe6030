// Reading ffmpeg's encoder and codec listings, and fitting codec options to what is installed.
#include <algorithm>
#include <string>
#include <vector>

#include "encode/Tools.h"

namespace encode {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsRule(const std::string& line) {
  auto first = line.find_first_not_of(' ');
  return first != std::string::npos && line.compare(first, 3, "---") == 0;
}

// The first blank-delimited word from column 9 (index 8) of a listing line.
std::string NameAt8(const std::string& line) {
  if (line.size() <= 8) return "";
  auto begin = line.find_first_not_of(' ', 8);
  if (begin == std::string::npos) return "";
  auto end = line.find(' ', begin);
  return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::vector<std::string> ParseEncoderListing(const std::string& encoders, const std::string& codecs,
                                             const std::string& kind) {
  std::vector<std::string> result{""};
  if (kind.size() != 2 || kind[0] != 'E') return result;
  const char type = kind[1];

  // -encoders: " V....D name   description", after the " ------" rule; the type letter is in
  // column 2.
  bool body = false;
  for (const auto& line : SplitLines(encoders)) {
    if (!body) {
      body = IsRule(line);
      continue;
    }
    if (line.size() > 8 && line[1] == type) {
      std::string name = NameAt8(line);
      if (!name.empty()) result.push_back(name);
    }
  }

  // -codecs: " DEV.LS name   description"; column 3 is "E" when ffmpeg can encode it, column
  // 4 the type letter. Codec names such as "h264" carry no encoder of that name.
  body = false;
  for (const auto& line : SplitLines(codecs)) {
    if (!body) {
      body = IsRule(line);
      continue;
    }
    if (line.size() > 8 && line[2] == 'E' && line[3] == type) {
      std::string name = NameAt8(line);
      if (!name.empty() && !Contains(result, name)) result.push_back(name);
    }
  }
  return result;
}

namespace {

bool IsVideoCodecOption(const std::string& a) { return a == "-c:v" || a == "-vcodec" || a == "-codec:v"; }
bool IsAudioCodecOption(const std::string& a) { return a == "-c:a" || a == "-acodec" || a == "-codec:a"; }

// The encoder that stands in for `name` after a codec option of that kind: `name` itself when
// ffmpeg lists it or when no rule names it.
std::string Substitute(const std::string& name, bool video, const std::vector<std::string>& audioEncoders,
                       const std::vector<std::string>& videoEncoders) {
  struct Rule {
    const char* name;
    bool video;
    const char* replacement;
  };
  // libxvid has no namesake without the library: ffmpeg's own MPEG-4 part 2 encoder writes the
  // same streams.
  static const Rule kRules[] = {
      {"libxvid", true, "mpeg4"},
      {"libx264", true, "h264"},
      {"libmp3lame", false, "mp3"},
      {"libfaac", false, "aac"},
  };
  for (const auto& rule : kRules) {
    if (rule.video != video || name != rule.name) continue;
    return Contains(video ? videoEncoders : audioEncoders, rule.name) ? name : rule.replacement;
  }
  return name;
}

}  // namespace

std::vector<std::string> SubstituteCodecs(std::vector<std::string> args,
                                          const std::vector<std::string>& audioEncoders,
                                          const std::vector<std::string>& videoEncoders) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    const bool video = IsVideoCodecOption(args[i]);
    if (!video && !IsAudioCodecOption(args[i])) continue;
    args[i + 1] = Substitute(args[i + 1], video, audioEncoders, videoEncoders);
    ++i;
  }
  return args;
}

std::string SubstituteCodecsInText(const std::string& text, const std::vector<std::string>& audioEncoders,
                                   const std::vector<std::string>& videoEncoders) {
  // Words separated by blanks; a double-quoted part (a path) belongs to its word and is never
  // read as an option.
  struct Word {
    std::size_t begin, end;
  };
  std::vector<Word> words;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    bool quoted = false;
    for (; i < text.size() && (quoted || text[i] != ' '); ++i)
      if (text[i] == '"') quoted = !quoted;
    words.push_back({begin, i});
  }
  std::string result;
  std::size_t copied = 0;
  for (std::size_t w = 0; w + 1 < words.size(); ++w) {
    const std::string option = text.substr(words[w].begin, words[w].end - words[w].begin);
    const bool video = IsVideoCodecOption(option);
    if (!video && !IsAudioCodecOption(option)) continue;
    const Word value = words[w + 1];
    const std::string name = text.substr(value.begin, value.end - value.begin);
    const std::string replacement = Substitute(name, video, audioEncoders, videoEncoders);
    result += text.substr(copied, value.begin - copied) + replacement;
    copied = value.end;
    ++w;
  }
  return result + text.substr(copied);
}

std::string MissingToolMessage(const std::string& name) {
  return "Le programme « " + name + " » est introuvable : installez-le ou placez-le à côté de Maravel.";
}

}  // namespace encode
