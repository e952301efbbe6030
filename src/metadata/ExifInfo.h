#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "metadata/TagDict.h"

namespace metadata {
class ByteReader;
}

// Reads the metadata of one picture file (JPEG, TIFF or Photoshop PSD): the TIFF/Exif entries of
// IFD0 and of the Exif SubIFD, IPTC datasets, Photoshop image resources and the raw XMP packet.
// Texts taken from the file are byte strings as read. The reader never fails: problems end the
// walk of the block concerned and leave a status text in ExifError / IPTCError.
class ExifInfo {
 public:
  // Tag name -> display text of every TIFF/Exif entry, in the order met.
  TagDict ExifDict;
  std::string ExifError;
  // A readable trail of the last walk, one line per step.
  std::string DebugData;
  // IPTC dataset name -> text; repeated values are joined by "; ".
  TagDict IPTCDict;
  std::string IPTCError;
  // The last XMP packet found, byte for byte.
  std::string XMPMetadata;

  // Reads the file at `path` (UTF-8); an empty path means that no file was given.
  void ProcessFile(const std::string& path);
  // Reads a file image held in memory; `name` stands for the path in the trail.
  void ProcessBytes(const void* data, std::size_t size, const std::string& name);

 protected:
  // The working fields of one directory entry. They live on the stack of the entry being decoded,
  // so a nested walk (the Exif SubIFD, an embedded TIFF block) cannot disturb the entry that
  // started it.
  struct TagEntry {
    std::uint32_t TagNo = 0;
    std::uint32_t TagType = 0;
    std::uint64_t TagComp = 0;  // count of components as stored in the entry
    std::string TagFormat;
    std::string TagString;
    std::string TagUndefined;
    std::string TagName;
    // Only the first component's value and denominator are ever looked at; the others go
    // straight into TagString.
    bool HasValue = false;
    double TagValue0 = 0;
    std::int32_t TagBottom0 = 0;
  };

  static std::string HexStr(const std::string& bytes);
  static double Round(double x, int places);
  void SpecificTagProcess(TagEntry& e);
  void ReadType(TagEntry& e);
  void ProcessTag();
  void ProcessTIFF();
  void Process8BIM(std::uint64_t endPos);
  void ProcessIPTC(std::uint64_t endPos);
  void ProcessJPEG();
  void ProcessPSD();
  void WriteDebug(const std::string& text);
  void IncreaseDebugLevel(const std::string& name);
  void DecreaseDebugLevel();

 private:
  enum class WalkKind : std::uint8_t { Tiff, Ifd, Photoshop, Iptc };
  class WalkGuard;

  void Start(const std::string& name, bool fileGiven);
  void Walk(metadata::ByteReader& stream);
  void WalkExifSubIFD(TagEntry& e);
  void StoreIPTC(std::size_t dataset, const std::string& value);
  // Reads the entries of a directory whose count has just been read; false when the directory
  // broke off before its last entry.
  bool ProcessEntries(std::uint32_t count);
  template <class... Parts>
  void Trail(const Parts&... parts);

  metadata::ByteReader* Instream = nullptr;
  // The entry whose decoding is under way; an entry of unknown type keeps its field type name.
  const TagEntry* current_ = nullptr;
  std::uint64_t ExifBase = 0;
  std::vector<std::string> DebugLevelString;
  int DebugLevel = 0;
  std::string debugPrefix_;

  // Walks open right now (kind and start position): a structure that points back into one of
  // them is not walked again, and nesting stops at kMaxDepth.
  static constexpr std::size_t kMaxDepth = 16;
  std::vector<std::pair<WalkKind, std::uint64_t>> openWalks_;
  // Every structure walked in this file. Walking one again would give the same entries again;
  // refusing it keeps a file whose directories all point at each other from multiplying the work.
  std::unordered_set<std::uint64_t> walked_;
  // The parts of each IPTC text, so that a repeated value is found without splitting the text.
  std::vector<std::unordered_set<std::string>> iptcParts_;
};
