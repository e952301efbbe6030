// Damaged and hostile files: every read must end soon with what could be read.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "metadata/ExifFormat.h"
#include "metadata/TestSupport.h"

namespace {

using namespace fixtures;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies a dictionary into a vector so the whole contents, order included, can be compared at
// once.
Pairs All(const TagDict& d) { return Pairs(d.begin(), d.end()); }

// Counts the parts of a value whose repeats are joined by "; ": separators plus one, so "0; 1; 2"
// gives 3 and an empty string gives 1.
std::size_t PartCount(const std::string& text) {
  std::size_t n = 1;
  for (std::size_t at = text.find("; "); at != std::string::npos; at = text.find("; ", at + 2)) ++n;
  return n;
}

// ExifOffset with value 8 sends the walk back to byte 8; each entry must appear once, in order,
// and the debug text must note that the block at byte 8 was not read.
TEST(Hostile, SubIfdPointingBackToIfd0) {
  Tiff t(true);
  t.Add(t.e.Short(0x0112, {6})).Add(t.e.Raw(0x8769, 4, 1, 8)).Add(t.e.Ascii(0x010F, "Acme"));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(All(info.ExifDict), (Pairs{{"Orientation", "90 deg CCW"},
                                       {"ExifOffset", "8"},
                                       {"Constructeur", "Acme"}}));
  EXPECT_NE(info.DebugData.find("---------- Block at byte 8 not read"), std::string::npos);
}

// A sub-directory referring to itself must still give ISO speed once, and it is listed before
// ExifOffset, so nested entries are stored before the pointer's own key.
TEST(Hostile, SubIfdPointingToItself) {
  Tiff t(false);
  t.Add(t.e.SubIfdPointer()).Add(t.e.Short(0x0112, {1}));
  t.Sub(t.e.Short(0x8827, {100})).Sub(t.e.SelfPointer());
  const ExifInfo info = ReadMemory(t.Build());
  const std::string offset = std::to_string(t.SubIfdOffset());
  EXPECT_EQ(All(info.ExifDict), (Pairs{{"ISOSpeedRating", "ISO100"},
                                       {"ExifOffset", offset},
                                       {"Orientation", "Normal (0 deg)"}}));
}

// A chain of SubIFDs, each pointing to the next one further on.
Bytes SubIfdChain(int length) {
  // Directory k starts at 8 + 30k: two count bytes, two twelve-byte entries and a four-byte next
  // link; its ImageWidth is k and its ExifOffset names the next one, so directory 0 at byte 8
  // points to 38, and an empty directory closes the chain.
  const Order o{true};
  Bytes out = "II" + o.U16(42) + o.U32(8);
  for (int k = 0; k < length; ++k) {
    const std::uint32_t next = 8 + 30 * std::uint32_t(k + 1);
    out += o.U16(2) + o.U16(256) + o.U16(3) + o.U32(1) + o.U16(std::uint16_t(k)) + o.U16(0) +
           o.U16(0x8769) + o.U16(4) + o.U32(1) + o.U32(next) + o.U32(0);
  }
  return out + o.U16(0);
}

// A hundred levels must be cut to between 8 and 16, with the outermost widths first.
TEST(Hostile, NestingIsCapped) {
  const ExifInfo info = ReadMemory(SubIfdChain(100));
  const std::size_t levels = PartCount(info.ExifDict.Value("ImageWidth"));
  EXPECT_GE(levels, 8u);
  EXPECT_LE(levels, 16u);
  EXPECT_EQ(info.ExifDict.Value("ImageWidth").substr(0, 7), "0; 1; 2");
}

// Thirty-one TIFFs built inside out, byte order alternating, each Photoshop tag 34377 wrapping the
// next in resource 0x0422; makers must begin with the outermost L0 and stop within 16 parts.
TEST(Hostile, NestedPhotoshopAndTiffBlocksAreCapped) {
  Bytes block;
  for (int k = 30; k >= 0; --k) {
    Tiff t(k % 2 == 0);
    t.Add(t.e.Ascii(0x010F, "L" + std::to_string(k)));
    if (!block.empty()) t.Add(t.e.Undefined(34377, Resource(0x0422, block)));
    block = t.Build();
  }
  const ExifInfo info = ReadMemory(block);
  const std::string makers = info.ExifDict.Value("Constructeur");
  EXPECT_EQ(makers.substr(0, 10), "L0; L1; L2");
  EXPECT_LE(PartCount(makers), 16u);
}

// Every directory points many times at the next one: without a bound on the work this would
// walk 100^15 directories.
TEST(Hostile, DirectoriesSharedManyTimesDoNotMultiplyTheWork) {
  // Each directory is 2 + 12 × 100 + 4 = 1206 bytes, so level k starts at 8 + 1206k and all
  // hundred of its entries name level k + 1; the debug text must stay under 64 times the file's
  // size plus 4 MiB.
  const Order o{false};
  const int levels = 15, fanOut = 100;
  const std::uint32_t dirSize = 2 + 12 * fanOut + 4;
  Bytes out = "MM" + o.U16(42) + o.U32(8);
  for (int k = 0; k < levels; ++k) {
    out += o.U16(fanOut);
    for (int i = 0; i < fanOut; ++i) {
      out += o.U16(0x8769) + o.U16(4) + o.U32(1) + o.U32(8 + dirSize * std::uint32_t(k + 1));
    }
    out += o.U32(0);
  }
  out += o.U16(0);
  const ExifInfo info = ReadMemory(out);
  EXPECT_TRUE(info.ExifDict.HasKey("ExifOffset"));
  EXPECT_LT(info.DebugData.size(), 64u * out.size() + (4u << 20));
}

struct HugeCountCase {
  const char* name;
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
};

// Lets gtest show the case by its name alone in failure messages.
void PrintTo(const HugeCountCase& c, std::ostream* os) { *os << c.name; }

class HugeCounts : public ::testing::TestWithParam<HugeCountCase> {};

// An entry with a huge count and offset 40 precedes Orientation, and 2000 bytes of 0x01 follow the
// TIFF; the huge entry must cost little, leave one key of its own and not stop Orientation being
// read.
TEST_P(HugeCounts, EndQuicklyAndTheNextEntryIsRead) {
  Tiff t(true);
  t.Add(t.e.Raw(GetParam().tag, GetParam().type, GetParam().count, 40))
      .Add(t.e.Short(0x0112, {6}));
  Bytes file = t.Build() + Bytes(2000, '\x01');
  const ExifInfo info = ReadMemory(file);
  EXPECT_EQ(info.ExifDict.Value("Orientation"), "90 deg CCW");
  EXPECT_EQ(info.ExifDict.Count(), 2u);
  EXPECT_LT(info.DebugData.size(), 100000u);
}

// The rational case's byte length, 0x20000001 × 8 = 0x100000008, wraps to 8 in 32 bits; type 200
// is no TIFF type.
INSTANTIATE_TEST_SUITE_P(
    Cases, HugeCounts,
    ::testing::Values(HugeCountCase{"Short2pow31", 0xC000, 3, 0x80000000u},
                      HugeCountCase{"AsciiMax", 0xC000, 2, 0xFFFFFFFFu},
                      HugeCountCase{"UndefinedMax", 0xC000, 7, 0xFFFFFFFFu},
                      HugeCountCase{"RationalOverflowing32Bits", 0x829A, 5, 0x20000001u},
                      HugeCountCase{"DoubleMax", 0xC000, 12, 0xFFFFFFFFu},
                      HugeCountCase{"IptcLongs", 33723, 4, 0x80000000u},
                      HugeCountCase{"PhotoshopBytes", 34377, 7, 0xFFFFFFFFu},
                      HugeCountCase{"UnknownType", 0xC000, 200, 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

// The pointer entry is made by a function of the fixture's entry builder, and text is what
// ExifOffset must still read as.
struct OffsetCase {
  const char* name;
  std::function<Entry(const Entries&)> pointer;
  std::string text;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class SubIfdOffsets : public ::testing::TestWithParam<OffsetCase> {};

// None of these values can be followed, yet ExifOffset keeps its text and the next entry,
// Orientation 2, still reads as Mirrored.
TEST_P(SubIfdOffsets, OffsetsThatAreNoFilePositionGiveNoEntries) {
  Tiff t(true);
  t.Add(GetParam().pointer(t.e)).Add(t.e.Short(0x0112, {2}));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(All(info.ExifDict),
            (Pairs{{"ExifOffset", GetParam().text}, {"Orientation", "Mirrored"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubIfdOffsets,
    ::testing::Values(
        OffsetCase{"Negative", [](const Entries& e) { return e.SLong(0x8769, {-5}); }, "-5"},
        OffsetCase{"Huge", [](const Entries& e) { return e.Double(0x8769, {1e300}); },
                   metadata::NumberText(1e300)},
        OffsetCase{"NotANumber",
                   [](const Entries& e) { return e.Double(0x8769, {std::nan("")}); }, "nan"},
        OffsetCase{"PastTheEnd", [](const Entries& e) { return e.Long(0x8769, {0xFFFFFFFF}); },
                   "4294967295"},
        OffsetCase{"NoValue", [](const Entries& e) { return e.Raw(0x8769, 4, 0, 8); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

std::set<std::string> Keys(const TagDict& d) {
  std::set<std::string> keys;
  for (const auto& [k, v] : d) keys.insert(k);
  return keys;
}

// A file cut short anywhere gives a part of what the whole file gives.
TEST(Hostile, TruncatedFilesKeepWhatWasRead) {
  // For each byte order every prefix up to 2000 bytes is read, then every seventh one; each key a
  // cut file yields must be one the whole file yields.
  for (bool little : {true, false}) {
    const Bytes whole = CameraJpeg(100, little);
    const ExifInfo full = ReadMemory(whole);
    const auto fullExif = Keys(full.ExifDict), fullIptc = Keys(full.IPTCDict);
    std::size_t step = 1;
    for (std::size_t n = 0; n < whole.size(); n += step) {
      const ExifInfo cut = ReadMemory(whole.substr(0, n));
      for (const auto& k : Keys(cut.ExifDict)) ASSERT_TRUE(fullExif.count(k)) << n << " " << k;
      for (const auto& k : Keys(cut.IPTCDict)) ASSERT_TRUE(fullIptc.count(k)) << n << " " << k;
      step = n < 2000 ? 1 : 7;
    }
  }
  // Cut inside the SubIFD: IFD0's entries read before it are kept.
  Tiff t(true);
  t.Add(t.e.Ascii(0x010F, "Acme")).Add(t.e.SubIfdPointer());
  t.Sub(t.e.Short(0x8827, {100})).Sub(t.e.Short(0x9209, {1}));
  const Bytes tiff = t.Build();
  // The cut falls five bytes into the second sub-directory entry, after the count and first entry;
  // the first entry, ISO 100, is kept and the second gives nothing.
  const ExifInfo cut = ReadMemory(tiff.substr(0, t.SubIfdOffset() + 2 + 12 + 5));
  EXPECT_EQ(All(cut.ExifDict), (Pairs{{"Constructeur", "Acme"},
                                      {"ISOSpeedRating", "ISO100"},
                                      {"ExifOffset", std::to_string(t.SubIfdOffset())}}));
}

// Ten thousand APP1 segments of length zero after the start marker must end with no entries and
// the reader's not-found status.
TEST(Hostile, ZeroLengthSegmentsOnly) {
  Bytes file("\xFF\xD8", 2);
  for (int i = 0; i < 10000; ++i) file += Bytes("\xFF\xE1\x00\x00", 4);
  const ExifInfo info = ReadMemory(file);
  EXPECT_EQ(info.ExifDict.Count(), 0u);
  EXPECT_EQ(info.XMPMetadata, "");
  EXPECT_EQ(info.ExifError, "No Exif/Tiff Data found");
}

// Random damage to sound files: each read ends, and the outputs stay in proportion to the file.
TEST(Hostile, RandomlyDamagedFiles) {
  // A TIFF carrying IPTC through Photoshop and sub-directory tags is used alone and inside a PSD
  // with XMP, beside two camera JPEGs.
  Tiff tiff(false);
  tiff.Add(tiff.e.Ascii(0x010F, "Acme"))
      .Add(tiff.e.Undefined(34377, Resource(0x0404, Dataset(2, 25, "k"))))
      .Add(tiff.e.SubIfdPointer());
  tiff.Sub(tiff.e.Rational(0x829A, {{1, 60}})).Sub(tiff.e.Undefined(33723, Dataset(2, 90, "c")));
  const std::vector<Bytes> seeds = {
      CameraJpeg(64, true), CameraJpeg(64, false), tiff.Build(),
      Psd(Resource(0x0404, Dataset(2, 25, "a")) + Resource(0x0422, tiff.Build()) +
          Resource(0x0424, "<xmp/>"))};
  std::mt19937 rng(1234);
  for (const Bytes& seed : seeds) {
    for (int round = 0; round < 1500; ++round) {
      Bytes b = seed;
      // One to eight edits: a random byte, a 0xFF, four bytes mostly 0xFF and otherwise zero, or a
      // cut just after the chosen byte, which always leaves at least one byte so the next modulo
      // stays defined.
      const int edits = 1 + int(rng() % 8);
      for (int i = 0; i < edits; ++i) {
        const std::size_t at = rng() % b.size();
        switch (rng() % 4) {
          case 0: b[at] = char(rng()); break;
          case 1: b[at] = char(0xFF); break;
          case 2:
            for (std::size_t j = at; j < std::min(b.size(), at + 4); ++j) b[j] = char(rng() % 3 ? 0xFF : 0);
            break;
          default: b.resize(at + 1); break;
        }
      }
      const ExifInfo info = ReadMemory(b);
      // All text the reader returns, XMP plus every key and value in both dictionaries, must stay
      // within 400 bytes per input byte plus a fixed allowance.
      std::size_t text = info.XMPMetadata.size();
      for (const auto& [k, v] : info.ExifDict) text += k.size() + v.size();
      for (const auto& [k, v] : info.IPTCDict) text += k.size() + v.size();
      ASSERT_LT(text, 400 * b.size() + 100000) << round;
      ASSERT_LT(info.DebugData.size(), 400 * b.size() + 4000000) << round;
    }
  }
}

}  // namespace
