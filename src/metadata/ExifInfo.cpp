/*
 * Reads the metadata of one picture, from a file or from bytes in memory. Start resets every
 * result and the working state. Walk picks the reader by the leading signature and then hands over
 * to ProcessJPEG, ProcessTIFF or ProcessPSD. These walks nest through the shared stream: a JPEG
 * APP1 segment or an 8BIM 0x0422 block goes into ProcessTIFF, whose entries go through ProcessTag
 * and ReadType, and an entry can open ProcessIPTC or Process8BIM in turn. Instream, ExifBase,
 * current_, the stream's byte order and the trail's level stack are shared along the way, so each
 * walk saves and restores what it changes. Each structure walk is entered through a WalkGuard and
 * returns at once when the guard tests false.
 */
#include "metadata/ExifInfo.h"

#include <filesystem>

#include "metadata/ByteReader.h"
#include "metadata/ExifFormat.h"
#include "metadata/ExifInfoDetail.h"

namespace {

// IPTC record 2 datasets kept by name; every other dataset is read past.
struct IptcName {
  int dataset;
  const char* name;
};
// A position in this table is also the index into iptcParts_. The count of entries sets that
// vector's size in Start.
constexpr IptcName kIptcNames[] = {
    {5, "Object Name"},
    {10, "Urgency"},
    {15, "Category"},
    {20, "Supplemental Category"},
    {25, "Keywords"},
    {40, "Special Instruction"},
    {55, "Date Created"},
    {80, "By-line"},
    {85, "By-line Title"},
    {90, "City"},
    {95, "Province/State"},
    {101, "Country/Primary"},
    {103, "Original Transmission Reference"},
    {105, "Headline"},
    {110, "Credit"},
    {115, "Source"},
    {116, "Copyright Notice"},
    {120, "Caption/Abstract"},
    {122, "Writer/Editor"},
};
constexpr std::size_t kIptcCount = sizeof kIptcNames / sizeof kIptcNames[0];

// Trail positions are printed as "position - 2" or "- 1". The signed form keeps a position of 0 or
// 1 from wrapping to a huge unsigned number.
std::int64_t Signed(std::uint64_t pos) { return static_cast<std::int64_t>(pos); }

// "a; b; c" -> a, b, c (a text without "; " is one part, an empty text one empty part).
template <class F>
void ForEachPart(std::string_view text, F&& f) {
  std::size_t from = 0;
  // Example: "a; b" finds "; " at 1, calls f("a"), moves from to 3, then after the loop calls
  // f("b"). A trailing "a; " gives "a" and "".
  for (;;) {
    const std::size_t at = text.find("; ", from);
    if (at == std::string_view::npos) break;
    f(text.substr(from, at - from));
    from = at + 2;
  }
  f(text.substr(from));
}

// The column heading for the line that ProcessTag writes for each entry.
constexpr char kEntryHeading[] =
    "TagNo(hex) # [Name] # Type * NoOf # Numerator(0) Denominator(0) # FormattedString";

}  // namespace

// ---------------------------------------------------------------------------------------------
// File walk

void ExifInfo::ProcessFile(const std::string& path) {
  // With no path nothing is read and the trail stays empty. Start sets both error texts to "No
  // File Supplied".
  if (path.empty()) {
    Start(path, false);
    return;
  }
  std::error_code ec;
  // The absolute form is used only in the trail's first line. If it cannot be formed, the path is
  // shown as given.
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  Start(ec ? path : absolute.string(), true);
  metadata::ByteReader stream;
  // On an open failure the dictionaries stay as Start cleared them.
  if (!stream.OpenFile(path)) {
    ExifError = IPTCError = "Problem Opening File";
    return;
  }
  Walk(stream);
  // The file is closed here rather than kept open with the reader: readers are kept in caches.
}

// Unlike ProcessFile, there is no open step to fail, and the name is always written at the head of
// the trail.
void ExifInfo::ProcessBytes(const void* data, std::size_t size, const std::string& name) {
  Start(name, true);
  metadata::ByteReader stream;
  stream.OpenMemory(data, size);
  Walk(stream);
}

// The ExifError and IPTCError defaults stay in place unless a walk finds the block and clears or
// replaces them.
void ExifInfo::Start(const std::string& name, bool fileGiven) {
  DebugData.clear();
  DebugData.reserve(16 * 1024);  // a camera's file writes some 10 kB of trail
  if (fileGiven) {
    DebugData = name;
    DebugData += '\n';
  }
  // Starts at -1, so the first IncreaseDebugLevel (the kind of file) makes level 0, which
  // DecreaseDebugLevel never removes.
  DebugLevel = -1;
  DebugLevelString.clear();
  debugPrefix_.clear();
  openWalks_.clear();
  walked_.clear();
  current_ = nullptr;
  ExifBase = 0;
  ExifDict.Clear();
  ExifError = "No Exif/Tiff Data found";
  IPTCDict.Clear();
  IPTCError = "No IPTC Data found";
  iptcParts_.assign(kIptcCount, {});
  // A packet belongs to the file it came from: a reader used again must not show the old one.
  XMPMetadata.clear();
  if (!fileGiven) ExifError = IPTCError = "No File Supplied";
}

void ExifInfo::Walk(metadata::ByteReader& stream) {
  Instream = &stream;
  // Segment markers and the PSD header are big-endian. A TIFF block sets its own order from its
  // "II"/"MM" bytes.
  stream.LittleEndian = false;
  const std::string head = stream.ReadBytes(2);
  if (head == "\xFF\xD8") {
    Trail("---------- JPEG Signature (xFFD8) found");
    IncreaseDebugLevel("JPEG");
    // JPEG resumes after the two-byte start marker. TIFF goes back to 0 so that ProcessTIFF takes
    // 0 as its base and reads the order bytes itself.
    stream.SetPosition(2);
    ProcessJPEG();
  } else if (head == "II" || head == "MM") {
    Trail("---------- TIFF Signature (x", HexStr(head), ") found");
    IncreaseDebugLevel("TIFF");
    stream.SetPosition(0);
    ProcessTIFF();
  } else {
    stream.SetPosition(0);
    // The 2-byte check has already moved the stream, so the 4-byte PSD signature is read again
    // from 0.
    if (stream.ReadBytes(4) == "8BPS") {
      Trail("---------- PSD Signature ('8BPS') found");
      IncreaseDebugLevel("PSD");
      stream.SetPosition(4);
      ProcessPSD();
    } else {
      ExifError = "Not a valid JPEG, TIFF or PSD file";
    }
  }
  // The stream belongs to the caller's stack, so no pointer to it outlives the walk.
  Instream = nullptr;
  current_ = nullptr;
}

void ExifInfo::ProcessJPEG() {
  metadata::ByteReader& in = *Instream;
  // Segments are walked up to the start of the image data, so the cost does not grow with the
  // size of the picture.
  while (!in.Eof()) {
    const std::uint64_t markerPos = in.Position();
    // Example: an APP1 marker at byte 2 has its length at 4–5 and start = 6. A length of 16 makes
    // end = 20.
    const std::uint16_t marker = static_cast<std::uint16_t>(in.ReadU8() << 8 | in.ReadU8());
    in.LittleEndian = false;  // an "II" Exif block must not change how segments are walked
    const std::uint16_t length = in.ReadU16();
    const std::uint64_t start = in.Position();
    // A length below 2 would put the end before the length field; it still moves on.
    const std::uint64_t end = start + length - 2;

    // After "Exif" come two more bytes, skipped so that ProcessTIFF starts at the TIFF header. Any
    // APP1 not starting with "Exif" is taken as XMP.
    if (marker == 0xFFE1 && length >= 2) {
      if (in.ReadBytes(4) == "Exif") {
        IncreaseDebugLevel("APP1=Exif");
        Trail("---------- Exif : Exif JPEG Segment : Starts at byte ", markerPos);
        in.Skip(2);
        ExifError.clear();
        ProcessTIFF();
        DecreaseDebugLevel();
      } else {
        IncreaseDebugLevel("APP1=XMP");
        Trail("---------- XMP : XMP JPEG Segment : Starts at byte ", markerPos);
        // The packet follows the zero byte that ends its namespace identifier.
        in.SetPosition(start);
        // If no zero byte is found before end, the packet is left empty.
        if (in.SkipPast(0, end) && in.Position() <= end) {
          XMPMetadata = in.ReadBytes(end - in.Position());
        } else {
          XMPMetadata.clear();
        }
        DecreaseDebugLevel();
      }
    } else if (marker == 0xFFED) {
      IncreaseDebugLevel("APP13=IPTC");
      Trail("---------- IPTC : IPTC JPEG Segment : Starts at byte ", markerPos);
      IPTCError.clear();
      // An identifier string ("Photoshop 3.0") and its zero byte precede the resources.
      in.SetPosition(start);
      in.SkipPast(0, end);
      // The segment end bounds the resource walk, so resources cannot run into the next segment.
      if (in.Position() < end) Process8BIM(end);
      DecreaseDebugLevel();
    } else if (marker == 0xFFDA) {
      break;
    }
    // Every segment resumes at its own end, whatever position a nested walk left behind.
    in.SetPosition(end);
  }
}

void ExifInfo::ProcessPSD() {
  metadata::ByteReader& in = *Instream;
  // Together with the 4-byte signature this passes the 26-byte header. The colour mode data, with
  // its length before it, comes next.
  in.Skip(22);  // the rest of the file header
  in.LittleEndian = false;
  const std::uint32_t colourModeLength = in.ReadU32();
  in.Skip(colourModeLength);
  const std::uint32_t resourcesLength = in.ReadU32();
  // The resources end at their start plus the declared length.
  Process8BIM(in.Position() + resourcesLength);
}

// ---------------------------------------------------------------------------------------------
// TIFF blocks and directory entries

void ExifInfo::ProcessTIFF() {
  metadata::ByteReader& in = *Instream;
  const std::uint64_t base = in.Position();
  // Records the block's start as base; the block is not walked when the guard refuses it.
  WalkGuard block(*this, WalkKind::Tiff, base);
  if (!block) return;
  Trail("---------- TIFF/Exif Block : Starts at byte ", base);
  ExifError.clear();
  // Offsets of the block count from its own header; the block that holds it gets its base back.
  const std::uint64_t outerBase = ExifBase;
  ExifBase = base;
  // The destructor puts ExifBase back on every return, including the early error returns below.
  struct Restore {
    std::uint64_t& field;
    std::uint64_t value;
    ~Restore() { field = value; }
  } restore{ExifBase, outerBase};

  const std::string order = in.ReadBytes(2);
  if (order == "II") {
    in.LittleEndian = true;
  } else if (order == "MM") {
    in.LittleEndian = false;
  } else {
    ExifError = "Not a valid JPEG or TIFF";
    return;
  }
  if (in.ReadU16() != 42) {
    ExifError = "No valid Tiff 42 marker (002A/2A00)";
    return;
  }
  // The IFD0 offset counts from base, e.g. the usual 8 lands just after the header.
  in.SetPosition(base + in.ReadU32());
  WalkGuard directory(*this, WalkKind::Ifd, in.Position());
  if (!directory) return;
  const std::uint16_t count = in.ReadU16();
  IncreaseDebugLevel("IFD0");
  Trail("---------- IFD0 : starts at byte ", in.Position());
  Trail("---------- IFD0 ", count, " entries : start at byte ", in.Position());
  Trail(kEntryHeading);
  const bool whole = ProcessEntries(count);
  // The last byte of the last entry read.
  Trail("---------- IFD0 : ends at byte ", Signed(in.Position()) - 1);
  // The next-directory link is read only when all entries were there. IFD1 is only reported, never
  // walked.
  if (whole) {
    const std::uint32_t link = in.ReadU32();
    if (link != 0) Trail("---------- IFD1 : Link points to byte ", base + link);
  }
  DecreaseDebugLevel();
}

// Each entry takes 12 bytes: tag 2, type 2, count 4, value or offset 4.
bool ExifInfo::ProcessEntries(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // An entry cut off by the end of the file ends the directory; what came before it stays.
    if (Instream->BytesLeft() < 12) return false;
    ProcessTag();
  }
  return true;
}

void ExifInfo::ProcessTag() {
  metadata::ByteReader& in = *Instream;
  TagEntry e;
  // An entry of unknown type keeps the field type name of the entry that is being decoded around
  // it.
  if (current_) e.TagFormat = current_->TagFormat;
  const TagEntry* outer = current_;
  current_ = &e;

  e.TagNo = in.ReadU16();
  e.TagType = in.ReadU16();
  e.TagComp = in.ReadU32();
  ReadType(e);
  SpecificTagProcess(e);

  char tagHex[5];
  static constexpr char digits[] = "0123456789ABCDEF";
  // Four upper-case hex digits, e.g. tag 34665 gives "8769".
  for (int i = 0; i < 4; ++i) tagHex[i] = digits[(e.TagNo >> (12 - 4 * i)) & 0xF];
  tagHex[4] = '\0';
  std::string first;
  metadata::AppendNumberText(first, e.TagValue0);
  Trail("x", tagHex, " # ", e.TagName, " # ", e.TagType, "=", e.TagFormat, " * ", e.TagComp, " # ",
        first, " ", e.TagBottom0, " # ", e.TagString, " ");

  // A tag met again with another text (IFD0 and SubIFD, two Exif blocks) keeps both.
  if (!e.TagName.empty()) {
    std::string* stored = ExifDict.Find(e.TagName);
    if (stored && !stored->empty()) {
      if (*stored != e.TagString) {
        stored->append("; ");
        stored->append(e.TagString);
      }
    } else {
      ExifDict.Set(e.TagName, std::move(e.TagString));
    }
  }
  current_ = outer;
}

void ExifInfo::ReadType(TagEntry& e) {
  metadata::ByteReader& in = *Instream;
  std::uint64_t size = 0;
  switch (e.TagType) {
    case 1: e.TagFormat = "Unsigned Byte"; size = 1; break;
    case 2: e.TagFormat = "Ascii String"; size = 1; break;
    case 3: e.TagFormat = "Unsigned Short"; size = 2; break;
    case 4: e.TagFormat = "Unsigned Long"; size = 4; break;
    case 5: e.TagFormat = "Unsigned Rational"; size = 8; break;
    case 6: e.TagFormat = "Signed Byte"; size = 1; break;
    case 7: e.TagFormat = "Undefined"; size = 1; break;
    case 8: e.TagFormat = "Signed Short"; size = 2; break;
    case 9: e.TagFormat = "Signed Long"; size = 4; break;
    case 10: e.TagFormat = "Signed Rational"; size = 8; break;
    case 11: e.TagFormat = "Single Float"; size = 4; break;
    case 12: e.TagFormat = "Double Float"; size = 8; break;
    default: break;  // nothing is read; the field type name stays as it was
  }
  // Example: type 4 with count 10 becomes 40 bytes of type 7. An unknown type has size 0, so its
  // count becomes 0.
  if (e.TagNo == 33723) {  // IPTC data: a count of bytes whatever the declared type
    e.TagComp *= size;
    e.TagType = 7;
    e.TagFormat = "Undefined";
    size = 1;
  }
  // At most 2^32 components of at most 8 bytes: no overflow in 64 bits.
  const std::uint64_t length = size * e.TagComp;
  std::uint64_t endOfEntry;
  // Values longer than 4 bytes lie at an offset from ExifBase. Shorter ones sit in the entry's own
  // 4-byte field. Either way endOfEntry is the byte after that field, where the walk resumes.
  if (length > 4) {
    const std::uint32_t offset = in.ReadU32();
    endOfEntry = in.Position();
    in.SetPosition(ExifBase + offset);
  } else {
    endOfEntry = in.Position() + 4;
  }
  e.TagString.clear();
  e.TagUndefined.clear();
  // Set from the stored count. The numeric branch below recomputes it after clamping.
  e.HasValue = e.TagComp > 0;
  e.TagValue0 = 0;
  e.TagBottom0 = 0;

  if (e.TagNo == 33723) {
    e.TagString = "See IPTC data";
    Trail("x83BB # IPTC metadata # embedded in Exif/Tiff data ...");
    // The embedded datasets end after the entry's byte length, counted from the offset just
    // reached.
    ProcessIPTC(in.Position() + length);
    Trail("x83BB # IPTC metadata # ... end of embedded data");
  } else if (e.TagNo == 34377) {
    e.TagString = "See IPTC data";
    Trail("x8649 # Photoshop Image Resource Blocks # embedded in Exif/Tiff data ...");
    Process8BIM(in.Position() + length);
    Trail("x8649 # Photoshop Image Resource Blocks # ... end of embedded data");
  } else if (e.TagType == 2) {
    if (e.TagComp > 0) {
      e.TagString = in.ReadBytes(e.TagComp - 1);
      in.Skip(1);
    }
  } else if (e.TagType == 7) {
    e.TagUndefined = in.ReadBytes(e.TagComp);
    e.TagString.reserve(2 + 2 * e.TagUndefined.size());
    e.TagString = "&h";
    metadata::AppendHexText(e.TagString, e.TagUndefined);
  } else if (size > 0) {
    // A count is never trusted beyond the bytes that the file still holds.
    std::uint64_t count = e.TagComp;
    // Only values stored out of line are clamped, since inline ones fit in 4 bytes. Example: 1000
    // rationals with 80 bytes left read 10.
    if (length > 4) count = std::min<std::uint64_t>(count, in.BytesLeft() / size);
    e.HasValue = count > 0;
    // Only signed longs are joined by "; ", all other numeric types by ", ".
    const char* separator = e.TagType == 9 ? "; " : ", ";
    e.TagString.reserve(static_cast<std::size_t>(count) * (size == 8 ? 12 : 5));
    for (std::uint64_t i = 0; i < count; ++i) {
      double value = 0;
      std::int32_t bottom = 0;
      switch (e.TagType) {
        case 1: value = in.ReadU8(); break;
        case 3: value = in.ReadU16(); break;
        case 4: value = in.ReadU32(); break;
        case 5:
          value = in.ReadU32();
          bottom = static_cast<std::int32_t>(in.ReadU32());
          break;
        case 6: value = in.ReadI8(); break;
        case 8: value = in.ReadI16(); break;
        case 9: value = in.ReadI32(); break;
        case 10:
          value = in.ReadI32();
          bottom = in.ReadI32();
          break;
        case 11: value = in.ReadF32(); break;
        case 12: value = in.ReadF64(); break;
        default: break;
      }
      if (i == 0) {
        e.TagValue0 = value;
        e.TagBottom0 = bottom;
      } else {
        e.TagString += separator;
      }
      metadata::AppendNumberText(e.TagString, value);
      // Rationals are printed as numerator/denominator, e.g. "1/250", unreduced and undivided.
      if (e.TagType == 5 || e.TagType == 10) {
        e.TagString += '/';
        metadata::detail::Append(e.TagString, bottom);
      }
    }
  }
  in.SetPosition(endOfEntry);
}

// ---------------------------------------------------------------------------------------------
// Photoshop image resources and IPTC datasets

void ExifInfo::Process8BIM(std::uint64_t endPos) {
  metadata::ByteReader& in = *Instream;
  WalkGuard walk(*this, WalkKind::Photoshop, in.Position());
  if (!walk) return;
  IncreaseDebugLevel("8BIM");
  Trail("---------- Photoshop 8BIM Image Resource Blocks : Start at byte ",
        Signed(in.Position()) - 2);
  // Resource blocks are big-endian. The caller's order is put back at the end, since a TIFF entry
  // may have called this inside a little-endian block.
  const bool order = in.LittleEndian;
  in.LittleEndian = false;
  for (;;) {
    if (in.ReadBytes(4) != "8BIM") {
      IPTCError =
          "Photoshop Image Resource blocks found, but not in expected format - 8BIM block not found";
      break;
    }
    const std::uint16_t id = in.ReadU16();
    const std::uint8_t nameLength = in.ReadU8();
    // The Pascal name plus its length byte is padded to even: length 0 skips 1, length 3 skips 3.
    in.Skip(nameLength % 2 == 0 ? nameLength + 1u : nameLength);  // length byte + name: even
    const std::uint32_t dataSize = in.ReadU32();
    // Data is padded to even: a size of 13 takes 14 bytes.
    const std::uint64_t padded = dataSize + (dataSize & 1u);
    const std::uint64_t data = in.Position();
    if (id == 0x0404) {
      Trail("---------- IPTC : Photoshop 8BIM Image Resource Block (x0404) : Starts at byte ",
            Signed(data) - 2);
      ProcessIPTC(data + padded);
      IPTCError.clear();
    } else if (id == 0x0422) {
      Trail("---------- Exif : Photoshop 8BIM Image Resource Block (x0422) : Starts at byte ",
            Signed(data) - 2);
      ProcessTIFF();
      // ProcessTIFF leaves the order of the block it read, so big-endian is set again for the next
      // 8BIM header.
      in.LittleEndian = false;
    } else if (id == 0x0424) {
      Trail("---------- XMP : Photoshop 8BIM Image Resource Block (x0424) : Starts at byte ",
            Signed(data) - 2);
      XMPMetadata = in.ReadBytes(dataSize);
    }
    // The next block is found from the declared size, whatever position a nested walk left.
    in.SetPosition(data + padded);
    // The walk also ends when a block's padded size runs to or past endPos, without checking for a
    // partial block.
    if (in.Eof() || in.Position() >= endPos) {
      Trail("---------- Photoshop 8BIM Image Resource Blocks : End at byte ",
            Signed(in.Position()) - 1);
      break;
    }
  }
  DecreaseDebugLevel();
  in.LittleEndian = order;
}

void ExifInfo::ProcessIPTC(std::uint64_t endPos) {
  metadata::ByteReader& in = *Instream;
  // Each dataset is 0x1C, record number, dataset number, a 2-byte big-endian length, then the
  // value.
  WalkGuard walk(*this, WalkKind::Iptc, in.Position());
  if (!walk) return;
  IncreaseDebugLevel("IPTC");
  Trail("---------- IPTC : 1C02 Data Block : Starts at byte ", Signed(in.Position()) - 2);
  Trail("TagNumber : Tag Name : Tag Value");
  const bool order = in.LittleEndian;
  in.LittleEndian = false;
  for (;;) {
    if (in.Position() >= endPos) {
      Trail("---------- IPTC : 1C02 Data Block : Ends at byte ", Signed(in.Position()) - 1);
      IPTCError.clear();
      break;
    }
    const std::uint8_t marker = in.ReadU8();
    if (marker == 0) break;  // padding after the last dataset
    if (marker != 0x1C) {
      IPTCError = "1C02 marker missing (1)";
      break;
    }
    const std::uint8_t record = in.ReadU8();
    // Record 0 starts a 5-byte filler, 1C 00 00 00 00. The 3 bytes after the record byte are
    // skipped, then a real 1C 02 must follow.
    if (record == 0) {
      Trail("???? : Skipping 1C 00 00 00 00 possibly added by PixVue");
      in.Skip(3);
      const std::uint8_t next = in.ReadU8();
      if (next == 0) break;
      if (next != 0x1C) {
        IPTCError = "1C02 marker missing (2)";
        break;
      }
      if (in.ReadU8() != 2) {
        IPTCError = "1C02 marker missing (3)";
        break;
      }
    } else if (record != 2) {
      IPTCError = "1C02 marker missing (4)";
      break;
    }
    const std::uint8_t dataset = in.ReadU8();
    std::size_t named = kIptcCount;
    // The table is scanned in full; named stays at kIptcCount for a dataset it does not hold.
    for (std::size_t i = 0; i < kIptcCount; ++i) {
      if (kIptcNames[i].dataset == dataset) named = i;
    }
    const std::uint16_t length = in.ReadU16();
    const std::string value = in.ReadBytes(length);
    if (named < kIptcCount) StoreIPTC(named, value);
    // Dataset 0's value is shown in hex in the trail; it is not stored since the table has no
    // entry for it.
    if (dataset == 0) {
      Trail(static_cast<int>(dataset), " : ", "", " : ", "IIM Version &h", HexStr(value));
    } else {
      Trail(static_cast<int>(dataset), " : ", named < kIptcCount ? kIptcNames[named].name : "",
            " : ", value);
    }
  }
  in.LittleEndian = order;
  DecreaseDebugLevel();
}

// Example: keywords "a", "b", "a" store "a; b". The second "a" is found in parts and dropped.
void ExifInfo::StoreIPTC(std::size_t dataset, const std::string& value) {
  // Each distinct value is kept once, in the order met. The parts of the stored text are kept
  // beside it, so that many keywords do not cost a split of the whole text each.
  std::unordered_set<std::string>& parts = iptcParts_[dataset];
  const char* name = kIptcNames[dataset].name;
  std::string* stored = IPTCDict.Find(name);
  if (stored && !stored->empty()) {
    if (parts.count(value)) return;
    stored->append("; ");
    stored->append(value);
  } else {
    // A first value starts a new set, so parts left from an earlier empty text are dropped.
    IPTCDict.Set(name, value);
    parts.clear();
  }
  // A value holding "; " adds each of its pieces, e.g. "x; y" adds "x" and "y".
  ForEachPart(value, [&](std::string_view part) { parts.emplace(part); });
}

// ---------------------------------------------------------------------------------------------
// Utilities and the trail

std::string ExifInfo::HexStr(const std::string& bytes) { return metadata::HexText(bytes); }

// Kept as a member so derived tag texts round the same way as everywhere else in the reader.
double ExifInfo::Round(double x, int places) { return metadata::RoundHalfUp(x, places); }

void ExifInfo::WriteDebug(const std::string& text) { Trail(text); }

// The prefix is rebuilt from every level, e.g. "JPEG/APP1=Exif/IFD0/".
void ExifInfo::IncreaseDebugLevel(const std::string& name) {
  ++DebugLevel;
  DebugLevelString.resize(static_cast<std::size_t>(DebugLevel) + 1);
  DebugLevelString.back() = name;
  debugPrefix_.clear();
  for (const auto& level : DebugLevelString) {
    debugPrefix_ += level;
    debugPrefix_ += '/';
  }
}

// The level stack and the prefix shrink together, so a Trail line after a nested walk carries the
// outer walk's prefix again.
void ExifInfo::DecreaseDebugLevel() {
  // The outermost level (the kind of file) stays open to the end.
  if (DebugLevel <= 0) return;
  --DebugLevel;
  DebugLevelString.resize(static_cast<std::size_t>(DebugLevel) + 1);
  debugPrefix_.clear();
  for (const auto& level : DebugLevelString) {
    debugPrefix_ += level;
    debugPrefix_ += '/';
  }
}
