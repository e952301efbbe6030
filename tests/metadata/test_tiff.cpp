// TIFF blocks: header, directory entries of every field type in both byte orders, the Exif
// SubIFD, the store rule and the trail.

#include <gtest/gtest.h>

#include <functional>

#include "metadata/TestSupport.h"

namespace {

using namespace fixtures;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// --- Entry decoding ---------------------------------------------------------------------------

struct DecodeCase {
  // Base of the instance name; the parameter generator below adds _II or _MM for the byte order.
  const char* name;
  // Builds one entry with tag kUnlisted, so the expected text is the plain decoding with no table
  // formatting.
  std::function<Entry(const Entries&)> entry;
  const char* text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// It appears in the expected pair as Unknown(C000).
constexpr std::uint16_t kUnlisted = 0xC000;  // no row of the tag table: the decoded text stays

// Each field type is tried with counts that fit the four-byte value field and counts that need an
// offset. Three Bytes fit and five do not; two Shorts fill the field and three do not; "abc" with
// its terminator fits and "Hello world" does not. Values are joined by ", " except SLong, which
// uses "; ". A Float is printed as its double value, so 0.1f gives 0.10000000149011612. Doubles
// print without an exponent, so 1e21 gives 1 followed by 21 zeros.
const DecodeCase kDecodeCases[] = {
    {"ByteOne", [](const Entries& e) { return e.Byte(kUnlisted, {7}); }, "7"},
    {"ByteThree", [](const Entries& e) { return e.Byte(kUnlisted, {1, 2, 3}); }, "1, 2, 3"},
    {"ByteFiveAtOffset", [](const Entries& e) { return e.Byte(kUnlisted, {1, 2, 3, 4, 255}); },
     "1, 2, 3, 4, 255"},
    {"AsciiInField", [](const Entries& e) { return e.Ascii(kUnlisted, "abc"); }, "abc"},
    {"AsciiAtOffset", [](const Entries& e) { return e.Ascii(kUnlisted, "Hello world"); },
     "Hello world"},
    {"AsciiOnlyTerminator", [](const Entries& e) { return e.Ascii(kUnlisted, ""); }, ""},
    {"AsciiCountZero", [](const Entries& e) { return e.Raw(kUnlisted, 2, 0, 0x41424344); }, ""},
    {"ShortOne", [](const Entries& e) { return e.Short(kUnlisted, {65535}); }, "65535"},
    {"ShortTwoFillTheField", [](const Entries& e) { return e.Short(kUnlisted, {1, 2}); }, "1, 2"},
    {"ShortThreeAtOffset", [](const Entries& e) { return e.Short(kUnlisted, {1, 2, 3}); },
     "1, 2, 3"},
    {"LongMax", [](const Entries& e) { return e.Long(kUnlisted, {4294967295u}); }, "4294967295"},
    {"LongTwoAtOffset", [](const Entries& e) { return e.Long(kUnlisted, {1, 70000}); },
     "1, 70000"},
    {"Rational", [](const Entries& e) { return e.Rational(kUnlisted, {{72, 1}}); }, "72/1"},
    {"RationalTwo", [](const Entries& e) { return e.Rational(kUnlisted, {{72, 1}, {72, 1}}); },
     "72/1, 72/1"},
    // Denominators are signed 32-bit numbers.
    {"RationalHighDenominator",
     [](const Entries& e) { return e.Rational(kUnlisted, {{4000000000u, 2147483648u}}); },
     "4000000000/-2147483648"},
    {"SignedByte", [](const Entries& e) { return e.SByte(kUnlisted, {-5, 127}); }, "-5, 127"},
    {"SignedShort", [](const Entries& e) { return e.SShort(kUnlisted, {-300, 300}); },
     "-300, 300"},
    {"SignedLongJoinedBySemicolon", [](const Entries& e) { return e.SLong(kUnlisted, {-5, 7}); },
     "-5; 7"},
    {"SignedRational",
     [](const Entries& e) { return e.SRational(kUnlisted, {{-1, 3}, {2, -3}}); }, "-1/3, 2/-3"},
    {"Float", [](const Entries& e) { return e.Float(kUnlisted, {1.5f, -0.25f}); }, "1.5, -0.25"},
    {"FloatNotExact", [](const Entries& e) { return e.Float(kUnlisted, {0.1f}); },
     "0.10000000149011612"},
    {"Double", [](const Entries& e) { return e.Double(kUnlisted, {0.25}); }, "0.25"},
    {"DoubleSmall", [](const Entries& e) { return e.Double(kUnlisted, {-1e-7, 1e21}); },
     "-0.0000001, 1000000000000000000000"},
    {"UndefinedInField",
     [](const Entries& e) { return e.Undefined(kUnlisted, Bytes("\x01\x0A", 2)); }, "&h010A"},
    {"UndefinedAtOffset", [](const Entries& e) { return e.Undefined(kUnlisted, "ABCDEFG"); },
     "&h41424344454647"},
    {"UnknownTypeReadsNothing",
     [](const Entries& e) { return e.Raw(kUnlisted, 13, 1, 0x12345678); }, ""},
    {"CountZero", [](const Entries& e) { return e.Raw(kUnlisted, 3, 0, 0x12345678); }, ""},
};

// Every decode case runs in both byte orders; the bool is true for II.
class EntryDecoding : public ::testing::TestWithParam<std::tuple<DecodeCase, bool>> {};

// A known Orientation entry follows each case. A wrong entry size or a value read from the wrong
// place would also spoil this second pair.
TEST_P(EntryDecoding, GivesTheTextAndReadsTheNextEntryFromTheRightPlace) {
  const auto& [c, little] = GetParam();
  Tiff t(little);
  // 0x0112 with value 6 must give Orientation 90 deg CCW whatever the first entry held.
  t.Add(c.entry(t.e)).Add(t.e.Short(0x0112, {6}));
  const ExifInfo info = ReadMemory(t.Build(), "x.tif");
  // No case here, not even an unknown type or a count of zero, may set an error text.
  EXPECT_EQ(info.ExifError, "");
  // The pairs are compared as an ordered list, so the dictionary must keep the order in which
  // entries were read.
  EXPECT_EQ(Pairs(info.ExifDict.begin(), info.ExifDict.end()),
            (Pairs{{"Unknown(C000)", c.text}, {"Orientation", "90 deg CCW"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, EntryDecoding, ::testing::Combine(::testing::ValuesIn(kDecodeCases), ::testing::Bool()),
    [](const auto& info) {
      // Instance names end in _II or _MM, e.g. ByteOne_II and ByteOne_MM.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_II" : "_MM");
    });

// --- A whole IFD0 in both byte orders -----------------------------------------------------------

Bytes Ifd0Sample(bool little) {
  Tiff t(little);
  // The entries are added out of tag order (0x0132 before 0x010F), and the expected pairs keep the
  // order of the file, not of the tag numbers.
  t.Add(t.e.Short(0x0112, {6}))
      .Add(t.e.Rational(0x011A, {{72, 1}}))
      .Add(t.e.Ascii(0x0132, "2009:06:14 15:30:00"))
      .Add(t.e.Ascii(0x010F, "Acme"))
      .Add(t.e.Long(0x8825, {0}));
  return t.Build();
}

TEST(TiffBlock, Ifd0GivesTheSamePairsInBothByteOrders) {
  const Bytes ii = Ifd0Sample(true);
  // Pins the first eight bytes of the little-endian layout, so the loop below really compares two
  // different encodings.
  ASSERT_EQ(ii.substr(0, 8), Bytes("\x49\x49\x2A\x00\x08\x00\x00\x00", 8));
  // 0x8825 has no row in this table, so it shows as Unknown(8825) with its decoded value.
  const Pairs expected{{"Orientation", "90 deg CCW"},
                       {"XResolution", "72"},
                       {"DateTime", "14/06/2009 15:30:00"},
                       {"Constructeur", "Acme"},
                       {"Unknown(8825)", "0"}};
  for (bool little : {true, false}) {
    const ExifInfo info = ReadMemory(Ifd0Sample(little), "x.tif");
    EXPECT_EQ(info.ExifError, "") << little;
    EXPECT_EQ(Pairs(info.ExifDict.begin(), info.ExifDict.end()), expected) << little;
    // A TIFF file with no IPTC data gets this status text.
    EXPECT_EQ(info.IPTCError, "No IPTC Data found");
  }
}

// --- The Exif SubIFD ----------------------------------------------------------------------------

TEST(ExifSubIfd, EntriesAreDecodedAndThePointerIsStoredAfterThem) {
  for (bool little : {true, false}) {
    Tiff t(little);
    auto& e = t.e;
    t.Add(e.Ascii(0x010F, "Acme")).Add(e.Ascii(0x8298, "first")).Add(e.SubIfdPointer());
    t.Add(e.Short(0x0112, {1}));  // IFD0 goes on after the SubIFD
    // SubIFD pairs come in the order added here, after IFD0's earlier pairs and before ExifOffset.
    t.Sub(e.Rational(0x829A, {{1, 250}}))
        .Sub(e.Rational(0x829D, {{28, 10}}))
        .Sub(e.SRational(0x9204, {{1, 3}}))
        .Sub(e.SRational(0x9201, {{7, 1}}))
        .Sub(e.Rational(0x9202, {{5, 1}}))
        .Sub(e.Short(0x9209, {95}))
        .Sub(e.Undefined(0x9101, Bytes("\x01\x02\x03\x00", 4)))
        .Sub(e.Short(0x8827, {100}))
        .Sub(e.Short(0x9208, {12}))
        .Sub(e.Ascii(0x8298, "second"))  // also in IFD0, another text
        .Sub(e.Ascii(0x010F, "Acme"));   // also in IFD0, the same text
    const ExifInfo info = ReadMemory(t.Build(), "x.tif");
    const Pairs expected{
        {"Constructeur", "Acme"},
        {"Copyright", "first; second"},
        {"ExposureTime", "1/250sec"},
        {"FNumber", "F2.8"},
        {"ExposureBiasValue", "+0.33EV"},
        {"ShutterSpeedValue", "1/128sec"},
        {"ApertureValue", "F5.66"},
        {"Flash", "Fired,Strobe Return Detected,Auto,Red Eye"},
        {"ComponentsConfiguration", "Y Cb Cr "},
        {"ISOSpeedRating", "ISO100"},
        {"LightSource", "Daylight fluorescent (D 5700 \xE2\x80\x93 7100K)"},
        {"ExifOffset", std::to_string(t.SubIfdOffset())},
        {"Orientation", "Normal (0 deg)"},
    };
    EXPECT_EQ(Pairs(info.ExifDict.begin(), info.ExifDict.end()), expected) << little;
  }
}

// A new text is compared with the whole stored text, not its parts. A then B gives A; B. The next
// A differs from A; B and is appended, giving A; B; A. The last entry equals the whole text and is
// dropped.
TEST(ExifSubIfd, ATextDifferentFromTheWholeStoredTextIsAppendedAgain) {
  Tiff t(true);
  t.Add(t.e.Ascii(0x8298, "A")).Add(t.e.SubIfdPointer());
  t.Sub(t.e.Ascii(0x8298, "B")).Sub(t.e.Ascii(0x8298, "A")).Sub(t.e.Ascii(0x8298, "A; B; A"));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(info.ExifDict.Value("Copyright"), "A; B; A");
}

// An empty stored text is replaced by the next text instead of being joined, so no leading "; "
// appears.
TEST(ExifSubIfd, AnEmptyStoredTextIsReplaced) {
  Tiff t(true);
  t.Add(t.e.Ascii(0x8298, "")).Add(t.e.Ascii(0x8298, "later"));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(info.ExifDict.Value("Copyright"), "later");
  // Both entries share one key, so one pair remains.
  EXPECT_EQ(info.ExifDict.Count(), 1u);
}

// A SubIFD with no entries still writes its trail lines, and the later IFD0 entry is still read.
TEST(ExifSubIfd, AnEmptySubIfdStillWritesItsTrailAndIfd0GoesOn) {
  Tiff t(false);
  t.Add(t.e.SubIfdPointer()).Add(t.e.Short(0x0112, {8}));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(Pairs(info.ExifDict.begin(), info.ExifDict.end()),
            (Pairs{{"ExifOffset", std::to_string(t.SubIfdOffset())}, {"Orientation", "90 deg CW"}}));
  EXPECT_NE(info.DebugData.find("SubIFD/ ---------- Exif SubIFD 0 entries : start at byte"),
            std::string::npos);
}

// The pointer value is still shown as ExifOffset even though nothing is read from there;
// 0x7FFFFFF0 is 2147483632.
TEST(ExifSubIfd, AnOffsetPastTheEndGivesNoEntries) {
  Tiff t(true);
  t.Add(t.e.Raw(0x8769, 4, 1, 0x7FFFFFF0)).Add(t.e.Short(0x0112, {3}));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(Pairs(info.ExifDict.begin(), info.ExifDict.end()),
            (Pairs{{"ExifOffset", "2147483632"}, {"Orientation", "Upsidedown"}}));
}

// --- Trail --------------------------------------------------------------------------------------

TEST(Trail, LevelsLinesAndPositions) {
  // The whole trail is compared, so any change to wording, spacing, byte positions or line order
  // fails here. The SubIFD lines sit between the Orientation line and the ExifOffset line, one
  // path level deeper. Each entry line ends with a space after the formatted text.
  Tiff t(true);
  t.Add(t.e.Short(0x0112, {6})).Add(t.e.SubIfdPointer());
  t.Sub(t.e.Short(0x8827, {100}));
  // The name given to ReadMemory becomes the first trail line.
  const ExifInfo info = ReadMemory(t.Build(), "/photos/a.tif");
  // Column heading written once for each directory, before its entry lines.
  const std::string heading =
      "TagNo(hex) # [Name] # Type * NoOf # Numerator(0) Denominator(0) # FormattedString\n";
  EXPECT_EQ(info.DebugData,
            "/photos/a.tif\n"
            " ---------- TIFF Signature (x4949) found\n"
            "TIFF/ ---------- TIFF/Exif Block : Starts at byte 0\n"
            "TIFF/IFD0/ ---------- IFD0 : starts at byte 10\n"
            "TIFF/IFD0/ ---------- IFD0 2 entries : start at byte 10\n"
            "TIFF/IFD0/ " + heading +
            "TIFF/IFD0/ x0112 # Orientation # 3=Unsigned Short * 1 # 6 0 # 90 deg CCW \n"
            "TIFF/IFD0/SubIFD/ ---------- Exif SubIFD : starts at byte 38\n"
            "TIFF/IFD0/SubIFD/ ---------- Exif SubIFD 1 entries : start at byte 40\n"
            "TIFF/IFD0/SubIFD/ " + heading +
            "TIFF/IFD0/SubIFD/ x8827 # ISOSpeedRating # 3=Unsigned Short * 1 # 100 0 # ISO100 \n"
            "TIFF/IFD0/SubIFD/ ---------- Exif SubIFD : ends at byte 51\n"
            "TIFF/IFD0/ ---------- Continuing with entries for IFD0\n"
            "TIFF/IFD0/ x8769 # ExifOffset # 4=Unsigned Long * 1 # 38 0 # 38 \n"
            "TIFF/IFD0/ ---------- IFD0 : ends at byte 33\n");
}

// A nonzero IFD1 link is only noted in the trail (0x200 = 512); no IFD1 entries are added to the
// dictionary.
TEST(Trail, RationalsAndTheLinkToIfd1) {
  Tiff t(false);
  t.Add(t.e.Rational(0x829A, {{1, 250}}));
  t.ifd1Link = 0x200;
  const ExifInfo info = ReadMemory(t.Build());
  // For a rational, the two number columns hold the numerator and denominator of its first value.
  EXPECT_NE(info.DebugData.find(
                "TIFF/IFD0/ x829A # ExposureTime # 5=Unsigned Rational * 1 # 1 250 # 1/250sec \n"),
            std::string::npos);
  EXPECT_NE(info.DebugData.find("TIFF/IFD0/ ---------- IFD1 : Link points to byte 512\n"),
            std::string::npos);
  EXPECT_EQ(info.ExifDict.Count(), 1u);
}

// --- Status texts of a TIFF block -------------------------------------------------------------

struct StatusCase {
  const char* name;
  Bytes file;
  // Expected ExifError; an empty string means the block was read without a status text.
  const char* exifError;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class TiffStatus : public ::testing::TestWithParam<StatusCase> {};

// Each file must leave the dictionary empty, and ExifError holds the last status set while
// reading.
TEST_P(TiffStatus, LastStatusWins) {
  const ExifInfo info = ReadMemory(GetParam().file);
  EXPECT_EQ(info.ExifError, GetParam().exifError);
  EXPECT_EQ(info.ExifDict.Count(), 0u);
}

// II followed by the big-endian marker bytes counts as having no 42 marker. An Exif segment whose
// byte order is neither II nor MM gives Not a valid JPEG or TIFF. A sound block with zero entries
// sets no error. A JPEG with only a JFIF segment reports that no Exif data was found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiffStatus,
    ::testing::Values(
        StatusCase{"TiffWithout42", Bytes("II\x2B\x00\x08\x00\x00\x00", 8),
                   "No valid Tiff 42 marker (002A/2A00)"},
        StatusCase{"BigEndianMarkerReadLittle", Bytes("II\x00\x2A\x08\x00\x00\x00", 8),
                   "No valid Tiff 42 marker (002A/2A00)"},
        StatusCase{"ExifSegmentWithBadByteOrder", Jpeg({App1Exif("XX\x00\x2A")}),
                   "Not a valid JPEG or TIFF"},
        StatusCase{"ExifSegmentWithout42", Jpeg({App1Exif(Bytes("MM\x00\x2B", 4))}),
                   "No valid Tiff 42 marker (002A/2A00)"},
        StatusCase{"SoundExifSegmentWithoutEntries",
                   Jpeg({App1Exif(Bytes("MM\x00\x2A\x00\x00\x00\x08\x00\x00", 10))}), ""},
        StatusCase{"JpegWithoutExif", Jpeg({Segment(0xFFE0, "JFIF")}),
                   "No Exif/Tiff Data found"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
