// File kinds and wrappers: status texts, JPEG segments, XMP packets, Photoshop image resources
// (in JPEG, PSD and TIFF) and IPTC datasets.

#include <gtest/gtest.h>

#include "metadata/TestSupport.h"

namespace {

using namespace fixtures;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies a tag dictionary into a vector of pairs in the dictionary's own iteration order, so one
// EXPECT_EQ checks keys, values and their order together, and a failure prints every entry.
Pairs All(const TagDict& d) { return Pairs(d.begin(), d.end()); }

// --- Files and status texts ---------------------------------------------------------------------

TEST(FileStatus, NoFileSupplied) {
  ExifInfo info;
  // An empty path sets the same text in both status fields and leaves DebugData empty; an openable
  // file instead starts its trail with its path.
  info.ProcessFile("");
  EXPECT_EQ(info.ExifError, "No File Supplied");
  EXPECT_EQ(info.IPTCError, "No File Supplied");
  EXPECT_EQ(info.ExifDict.Count(), 0u);
  EXPECT_EQ(info.IPTCDict.Count(), 0u);
  EXPECT_EQ(info.DebugData, "");
}

TEST(FileStatus, FilesThatCannotBeOpened) {
  // One path that does not exist and one that exists but is a folder (the temp directory); both
  // must give "Problem Opening File" in each status.
  for (const std::string& path :
       {std::string("/nonexistent/maravel/photo.jpg"),
        std::filesystem::temp_directory_path().string()}) {
    ExifInfo info;
    info.ProcessFile(path);
    EXPECT_EQ(info.ExifError, "Problem Opening File") << path;
    EXPECT_EQ(info.IPTCError, "Problem Opening File") << path;
    EXPECT_EQ(info.ExifDict.Count(), 0u);
  }
}

TEST(FileStatus, UnrecognisedFiles) {
  // Empty content, plain text, a GIF header and "8BP" (one byte short of the "8BPS" signature in
  // the PSD trail line) are all rejected. The IPTC status then says no data was found, not that
  // the file is invalid.
  for (const Bytes& content : {Bytes(), Bytes("abc"), Bytes("GIF89a..."), Bytes("8BP")}) {
    const ExifInfo info = ReadFile(content);
    EXPECT_EQ(info.ExifError, "Not a valid JPEG, TIFF or PSD file") << content;
    EXPECT_EQ(info.IPTCError, "No IPTC Data found");
    EXPECT_EQ(info.ExifDict.Count(), 0u);
    EXPECT_EQ(info.IPTCDict.Count(), 0u);
  }
}

TEST(FileStatus, TheTrailStartsWithTheAbsolutePath) {
  // A JPEG with no segments: the trail holds only the path line and the signature line.
  TempFile file(Jpeg({}));
  ExifInfo info;
  info.ProcessFile(file.Path());
  EXPECT_EQ(info.DebugData, file.Path() + "\n ---------- JPEG Signature (xFFD8) found\n");
  EXPECT_EQ(info.ExifError, "No Exif/Tiff Data found");
}

TEST(FileStatus, AReaderUsedAgainStartsAfresh) {
  ExifInfo info;
  // The first file fills every field, including XMP.
  const Bytes first = CameraJpeg(100);
  info.ProcessBytes(first.data(), first.size(), "a.jpg");
  ASSERT_FALSE(info.XMPMetadata.empty());
  // The second file has only a JFIF APP0 segment, so any value left after this call can only come
  // from the first call.
  const Bytes second = Jpeg({Segment(0xFFE0, "JFIF")});
  info.ProcessBytes(second.data(), second.size(), "b.jpg");
  EXPECT_EQ(info.ExifDict.Count(), 0u);
  EXPECT_EQ(info.IPTCDict.Count(), 0u);
  EXPECT_EQ(info.XMPMetadata, "");
  EXPECT_EQ(info.ExifError, "No Exif/Tiff Data found");
  EXPECT_EQ(info.IPTCError, "No IPTC Data found");
  // rfind at position 0 passes only if the trail begins with the second name, so it was reset
  // rather than appended to.
  EXPECT_EQ(info.DebugData.rfind("b.jpg\n", 0), 0u);
}

// --- A camera's JPEG ----------------------------------------------------------------------------

TEST(CameraJpeg, ReadsWhatThePhotoListAndTitlesUse) {
  // Both byte orders must give the same display texts, e.g. exposure "1/250sec", bias "-0.33EV"
  // and ISO "ISO400".
  for (bool little : {true, false}) {
    const ExifInfo info = ReadFile(CameraJpeg(50000, little));
    const TagDict& d = info.ExifDict;
    EXPECT_EQ(info.ExifError, "");
    EXPECT_EQ(info.IPTCError, "");
    EXPECT_EQ(d.Value("Orientation"), "90 deg CCW");
    EXPECT_EQ(d.Value("Constructeur"), "Canon");
    EXPECT_EQ(d.Value("Modele"), "Canon EOS 5D Mark II");
    EXPECT_EQ(d.Value("DateTime"), "14/06/2009 15:30:00");
    EXPECT_EQ(d.Value("DateTimeOriginal"), "14/06/2009 15:30:00");
    EXPECT_EQ(d.Value("ExposureTime"), "1/250sec");
    EXPECT_EQ(d.Value("FNumber"), "F2.8");
    EXPECT_EQ(d.Value("ApertureValue"), "F2.83");
    EXPECT_EQ(d.Value("ShutterSpeedValue"), "1/256sec");
    EXPECT_EQ(d.Value("ExposureBiasValue"), "-0.33EV");
    EXPECT_EQ(d.Value("ISOSpeedRating"), "ISO400");
    EXPECT_EQ(d.Value("Flash"), "Did Not Fire,Compulsory");
    EXPECT_EQ(d.Value("FocalLength"), "50mm");
    EXPECT_EQ(d.Value("FocalPlaneXResolution"), "3849");
    EXPECT_EQ(d.Value("ExifVersion"), "0221");
    EXPECT_EQ(d.Value("ColorSpace"), "sRGB");
    // The maker note's text is 2 + 2 × 2048 = 4098 characters long.
    EXPECT_EQ(d.Value("MakerNote").size(), 2u + 2 * 2048);
    EXPECT_TRUE(d.HasKey("ExifOffset"));
    // Several IPTC values for one dataset are joined with "; ".
    EXPECT_EQ(info.IPTCDict.Value("Keywords"), "vacances; plage; famille");
    EXPECT_EQ(info.IPTCDict.Value("Caption/Abstract"), "Au bord de la mer");
    EXPECT_EQ(info.IPTCDict.Value("City"), "Biarritz");
    EXPECT_EQ(info.IPTCDict.Value("Country/Primary"), "France");
    EXPECT_EQ(info.IPTCDict.Value("By-line"), "Jean Dupont");
    // The XMP packet must equal the fixture's packet byte for byte.
    EXPECT_EQ(info.XMPMetadata, Xmp(4000));
  }
}

TEST(CameraJpeg, FileAndMemoryReadTheSame) {
  const Bytes photo = CameraJpeg(200000);
  TempFile file(photo);
  ExifInfo fromFile, fromMemory;
  fromFile.ProcessFile(file.Path());
  // The file's path is passed as the name, so even the trail, which starts with that name, must
  // match between the two ways of reading.
  fromMemory.ProcessBytes(photo.data(), photo.size(), file.Path());
  EXPECT_EQ(All(fromFile.ExifDict), All(fromMemory.ExifDict));
  EXPECT_EQ(All(fromFile.IPTCDict), All(fromMemory.IPTCDict));
  EXPECT_EQ(fromFile.XMPMetadata, fromMemory.XMPMetadata);
  EXPECT_EQ(fromFile.DebugData, fromMemory.DebugData);
}

// --- JPEG segments ------------------------------------------------------------------------------

TEST(JpegSegments, XmpPacketIsKeptByteForByte) {
  // The length is given explicitly so the embedded zero byte stays in the packet. The 26 bytes
  // also hold 0x01, 0xFF 0xFE and UTF-8 text, and all of them must survive unchanged.
  const Bytes packet("<?xpacket?>\0\x01\xFF\xFE caf\xC3\xA9 </x>", 26);
  const ExifInfo info = ReadMemory(Jpeg({App1Xmp("http://ns.adobe.com/xap/1.0/", packet)}));
  EXPECT_EQ(info.XMPMetadata, packet);
  EXPECT_EQ(info.ExifDict.Count(), 0u);
  EXPECT_EQ(info.ExifError, "No Exif/Tiff Data found");
  // "Starts at byte 2" is the offset right after the two-byte FF D8 signature, where the first
  // segment begins.
  EXPECT_NE(info.DebugData.find("JPEG/APP1=XMP/ ---------- XMP : XMP JPEG Segment : Starts at byte 2\n"),
            std::string::npos);
}

TEST(JpegSegments, TheLastXmpSegmentWins) {
  // A later XMP packet replaces the earlier one; it is not joined to it the way Exif texts are.
  const ExifInfo info = ReadMemory(Jpeg({App1Xmp("ns", "first"), App1Xmp("ns", "second")}));
  EXPECT_EQ(info.XMPMetadata, "second");
}

TEST(JpegSegments, AnXmpSegmentWithoutZeroByteGivesAnEmptyPacket) {
  const ExifInfo info =
      ReadMemory(Jpeg({App1Xmp("ns", "packet"), Segment(0xFFE1, "no zero byte here")}));
  EXPECT_EQ(info.XMPMetadata, "");
}

TEST(JpegSegments, IptcKeywordsFromApp13) {
  // The duplicate "a" is stored once, and the order of first appearance is kept: "a; b".
  const Bytes iptc = Dataset(2, 25, "a") + Dataset(2, 25, "b") + Dataset(2, 25, "a");
  const ExifInfo info = ReadMemory(Jpeg({App13(Resource(0x0404, iptc))}));
  EXPECT_EQ(All(info.IPTCDict), (Pairs{{"Keywords", "a; b"}}));
  EXPECT_EQ(info.IPTCError, "");
}

TEST(JpegSegments, SegmentsAfterTheStartOfScanAreNotRead) {
  Tiff t(true);
  t.Add(t.e.Short(0x0112, {6}));
  // Start of scan (0xFFDA) comes first, so the Exif, IPTC and XMP segments behind it are never
  // reached, and both statuses report no data.
  const Bytes file = Bytes("\xFF\xD8", 2) + Segment(0xFFDA, Bytes(10, '\x01')) +
                     App1Exif(t.Build()) + App13(Resource(0x0404, Dataset(2, 25, "k"))) +
                     App1Xmp("ns", "packet");
  const ExifInfo info = ReadMemory(file);
  EXPECT_EQ(info.ExifDict.Count(), 0u);
  EXPECT_EQ(info.IPTCDict.Count(), 0u);
  EXPECT_EQ(info.XMPMetadata, "");
  EXPECT_EQ(info.ExifError, "No Exif/Tiff Data found");
  EXPECT_EQ(info.IPTCError, "No IPTC Data found");
}

TEST(JpegSegments, ALittleEndianExifBlockDoesNotChangeHowLaterSegmentsAreWalked) {
  Tiff t(true);
  t.Add(t.e.Short(0x0112, {3}));
  // A little-endian TIFF inside APP1 must not change how the big-endian JPEG segment lengths after
  // it are read. Orientation 3 reads as "Upsidedown".
  const ExifInfo info =
      ReadMemory(Jpeg({App1Exif(t.Build()), App13(Resource(0x0404, Dataset(2, 90, "Paris"))),
                       App1Xmp("ns", "x")}));
  EXPECT_EQ(info.ExifDict.Value("Orientation"), "Upsidedown");
  EXPECT_EQ(info.IPTCDict.Value("City"), "Paris");
  EXPECT_EQ(info.XMPMetadata, "x");
}

TEST(JpegSegments, TwoExifSegmentsJoinTheirTexts) {
  Tiff a(true), b(false);
  a.Add(a.e.Ascii(0x010F, "First")).Add(a.e.Short(0x0112, {1}));
  b.Add(b.e.Ascii(0x010F, "Second")).Add(b.e.Short(0x0112, {1}));
  // The two blocks use opposite byte orders. Different maker texts join as "First; Second", while
  // the equal Orientation values appear once.
  const ExifInfo info = ReadMemory(Jpeg({App1Exif(a.Build()), App1Exif(b.Build())}));
  EXPECT_EQ(All(info.ExifDict),
            (Pairs{{"Constructeur", "First; Second"}, {"Orientation", "Normal (0 deg)"}}));
}

TEST(JpegSegments, App13WithoutZeroByteLeadsToNoPhotoshopWalk) {
  // Without the zero byte after the header text, no 8BIM walk happens at all. The IPTC status
  // stays empty, not "No IPTC Data found".
  const Bytes noZero = Segment(0xFFED, "Photoshop 3.0 8BIM\x04\x04");
  const ExifInfo info = ReadMemory(Jpeg({noZero}));
  EXPECT_EQ(info.IPTCError, "");
  EXPECT_EQ(info.DebugData.find("8BIM/"), std::string::npos);
}

TEST(JpegSegments, ShortSegmentLengthsEndTheWalk) {
  // Lengths 0, 1 and 2 on APP1, APP13 and APP0. The test accepts either packet, so it only pins
  // that no Exif appears and that a packet is kept.
  for (const Bytes& bad : {Bytes("\xFF\xE1\x00\x00", 4), Bytes("\xFF\xE1\x00\x01", 4),
                           Bytes("\xFF\xED\x00\x00", 4), Bytes("\xFF\xED\x00\x01", 4),
                           Bytes("\xFF\xE0\x00\x00", 4), Bytes("\xFF\xE1\x00\x02", 4)}) {
    const ExifInfo info = ReadMemory(Jpeg({App1Xmp("ns", "before"), bad, App1Xmp("ns", "x")}));
    EXPECT_EQ(info.ExifDict.Count(), 0u);
    // The packet read before the broken segment is not lost to it.
    EXPECT_TRUE(info.XMPMetadata == "before" || info.XMPMetadata == "x") << info.XMPMetadata;
  }
}

// --- Photoshop image resources -----------------------------------------------------------------

class ResourceNames : public ::testing::TestWithParam<int> {};

TEST_P(ResourceNames, NamePaddingIsStepped) {
  // Name lengths 0 to 3 cover both parities, and 254 and 255 reach the one-byte maximum. The
  // keyword in the second block is found only if the first block's name and padding are stepped
  // correctly.
  const Bytes name(static_cast<std::size_t>(GetParam()), 'n');
  const Bytes resources = Resource(0x03ED, Bytes(16, '\x7F'), name) +
                          Resource(0x0404, Dataset(2, 25, "k"), name);
  const ExifInfo info = ReadMemory(Psd(resources));
  EXPECT_EQ(info.IPTCDict.Value("Keywords"), "k");
  EXPECT_EQ(info.IPTCError, "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, ResourceNames, ::testing::Values(0, 1, 2, 3, 254, 255));

TEST(PhotoshopResources, PsdWithIptcExifAndXmp) {
  Tiff t(true);
  t.Add(t.e.Ascii(0x010F, "Scanner")).Add(t.e.Short(0x0112, {8}));
  const Bytes xmp = "<x:xmpmeta/>odd";  // odd size: a pad byte follows
  ASSERT_EQ(xmp.size() % 2, 1u);
  // Seven data bytes make an odd size; the pad byte after them must be skipped before the next
  // block's signature is read.
  const Bytes resources = Resource(0x03ED, Bytes(7, '\x01')) +  // odd size, skipped
                          Resource(0x0424, xmp) + Resource(0x0422, t.Build()) +
                          Resource(0x0404, Dataset(2, 120, "caption") + Bytes(4, '\0')) +
                          Resource(0x0404, Dataset(2, 25, "after zeros"));
  // Orientation 8 reads as "90 deg CW".
  const ExifInfo info = ReadMemory(Psd(resources, Bytes(768, '\x02')), "a.psd");
  EXPECT_EQ(info.XMPMetadata, xmp);
  EXPECT_EQ(All(info.ExifDict),
            (Pairs{{"Constructeur", "Scanner"}, {"Orientation", "90 deg CW"}}));
  // The four zero bytes end only their own block's datasets; the keyword in the next 0x0404 block
  // is still read.
  EXPECT_EQ(All(info.IPTCDict), (Pairs{{"Caption/Abstract", "caption"}, {"Keywords", "after zeros"}}));
  EXPECT_EQ(info.ExifError, "");
  EXPECT_EQ(info.IPTCError, "");
  EXPECT_NE(info.DebugData.find(" ---------- PSD Signature ('8BPS') found\n"), std::string::npos);
}

TEST(PhotoshopResources, AnEmptyResourceSectionStillReadsOneHeader) {
  // The PSD declares an empty resource section, yet the block appended right after it is read,
  // giving dataset 5, "Object Name".
  const Bytes file = Psd("") + Resource(0x0404, Dataset(2, 5, "title"));
  const ExifInfo info = ReadMemory(file);
  EXPECT_EQ(info.IPTCDict.Value("Object Name"), "title");
}

TEST(PhotoshopResources, ABlockWithoutSignatureEndsTheRun) {
  // "8BIX" stands where a block signature should be: the keyword read before it is kept, and the
  // status text names the missing 8BIM block.
  const Bytes resources = Resource(0x0404, Dataset(2, 25, "kept")) + "8BIX" + Bytes(20, '\0');
  const ExifInfo info = ReadMemory(Jpeg({App13(resources)}));
  EXPECT_EQ(info.IPTCDict.Value("Keywords"), "kept");
  EXPECT_EQ(info.IPTCError,
            "Photoshop Image Resource blocks found, but not in expected format - 8BIM block not "
            "found");
}

TEST(PhotoshopResources, TiffTag34377GivesTheByteOrderBack) {
  Tiff t(true);
  // The resource blocks inside tag 34377 (0x8649 in the trail) are read big-endian within a
  // little-endian TIFF. The Orientation entry after them must still read little-endian as 6, "90
  // deg CCW". The tag's own Exif value is the "See IPTC data" placeholder.
  t.Add(t.e.Undefined(34377, Resource(0x0404, Dataset(2, 90, "Lyon"))))
      .Add(t.e.Short(0x0112, {6}));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(All(info.ExifDict), (Pairs{{"Photoshop Image Resource Blocks", "See IPTC data"},
                                       {"Orientation", "90 deg CCW"}}));
  EXPECT_EQ(info.IPTCDict.Value("City"), "Lyon");
  EXPECT_NE(info.DebugData.find("x8649 # Photoshop Image Resource Blocks # embedded in Exif/Tiff "
                                "data ...\n"),
            std::string::npos);
}

TEST(PhotoshopResources, AnEmbeddedTiffBlockKeepsTheOuterOffsets) {
  // IFD0 entries after an embedded TIFF block still take their offsets from their own header.
  Tiff inner(false);
  // The inner TIFF is big-endian and the outer little-endian, so both the byte order and the
  // offset base must be restored for the outer maker entry.
  inner.Add(inner.e.Ascii(0x0110, "Inner model name"));
  Tiff outer(true);
  outer.Add(outer.e.Undefined(34377, Resource(0x0422, inner.Build())))
      .Add(outer.e.Ascii(0x010F, "Outer maker name"));
  const ExifInfo info = ReadMemory(outer.Build());
  EXPECT_EQ(info.ExifDict.Value("Modele"), "Inner model name");
  EXPECT_EQ(info.ExifDict.Value("Constructeur"), "Outer maker name");
}

// --- IPTC datasets -----------------------------------------------------------------------------

struct IptcCase {
  // Used as the test-name suffix and by PrintTo.
  const char* name;
  Bytes data;
  // Expected IPTCError text.
  const char* error;
  // Expected IPTCDict contents, in order.
  Pairs pairs;
};

// Makes gtest print the case's name rather than its bytes.
void PrintTo(const IptcCase& c, std::ostream* os) { *os << c.name; }

// Stands between datasets: "FillerIsStepped" shows reading resumes after all five bytes, and the
// next three cases show that what follows it decides the status text.
const Bytes kFiller("\x1C\x00\x00\x00\x00", 5);

// IPTC data held in TIFF tag 33723, where a broken dataset leaves its status text.
class IptcInTiff : public ::testing::TestWithParam<IptcCase> {};

TEST_P(IptcInTiff, DatasetsAndStatus) {
  Tiff t(false);
  // Big-endian TIFF; its only Exif entry is the placeholder for tag 33723.
  t.Add(t.e.Undefined(33723, GetParam().data));
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(info.IPTCError, GetParam().error);
  EXPECT_EQ(All(info.IPTCDict), GetParam().pairs);
  EXPECT_EQ(All(info.ExifDict), (Pairs{{"IPTC metadata", "See IPTC data"}}));
}

// The numbers in "1C02 marker missing (n)" tell the failing places apart. (1) is right after a
// dataset, (2) is after the filler, (3) is the filler followed by record 1, and (4) is record 1 at
// the start, which also stores nothing. In "StoredTextIsSplitAtSeparators", "b" is skipped because
// the stored "a; b" is split at "; " and already holds it, "c" is added, and the incoming "a; b"
// is not split: it matches no single piece and is appended whole. In
// "EmptyValueReplacedByTheNext", "" then "x" gives "x", and the later "" is appended as "x; ".
INSTANTIATE_TEST_SUITE_P(
    Cases, IptcInTiff,
    ::testing::Values(
        IptcCase{"EndsAtItsEnd", Dataset(2, 25, "a"), "", {{"Keywords", "a"}}},
        IptcCase{"RepeatedValuesKeptOnce",
                 Dataset(2, 25, "a") + Dataset(2, 25, "b") + Dataset(2, 25, "a"),
                 "",
                 {{"Keywords", "a; b"}}},
        IptcCase{"StoredTextIsSplitAtSeparators",
                 Dataset(2, 25, "a; b") + Dataset(2, 25, "b") + Dataset(2, 25, "c") +
                     Dataset(2, 25, "a; b"),
                 "",
                 {{"Keywords", "a; b; c; a; b"}}},
        IptcCase{"EmptyValueReplacedByTheNext",
                 Dataset(2, 120, "") + Dataset(2, 120, "x") + Dataset(2, 120, ""),
                 "",
                 {{"Caption/Abstract", "x; "}}},
        IptcCase{"ZeroByteEndsQuietly", Dataset(2, 25, "a") + Bytes(3, '\0'), "No IPTC Data found",
                 {{"Keywords", "a"}}},
        IptcCase{"BrokenMarker", Dataset(2, 25, "a") + "\x1D\x02", "1C02 marker missing (1)",
                 {{"Keywords", "a"}}},
        IptcCase{"FillerIsStepped", Dataset(2, 25, "a") + kFiller + Dataset(2, 25, "b"), "",
                 {{"Keywords", "a; b"}}},
        IptcCase{"FillerThenZero", Dataset(2, 25, "a") + kFiller + Bytes(2, '\0'),
                 "No IPTC Data found", {{"Keywords", "a"}}},
        IptcCase{"FillerThenNoMarker", Dataset(2, 25, "a") + kFiller + "\x1D\x02",
                 "1C02 marker missing (2)", {{"Keywords", "a"}}},
        IptcCase{"FillerThenRecord1", Dataset(2, 25, "a") + kFiller + "\x1C\x01",
                 "1C02 marker missing (3)", {{"Keywords", "a"}}},
        IptcCase{"Record1", Dataset(1, 90, "x") + Dataset(2, 25, "a"), "1C02 marker missing (4)",
                 {}},
        IptcCase{"RecordVersionAndUnlistedNotStored",
                 Dataset(2, 0, Bytes("\x00\x04", 2)) + Dataset(2, 62, "x"), "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Iptc, AMarkerMissingInsideAPhotoshopResourceIsCleared) {
  // The same broken marker that sets status (1) inside TIFF tag 33723 leaves the status empty when
  // it comes from an APP13 resource.
  const ExifInfo info =
      ReadMemory(Jpeg({App13(Resource(0x0404, Dataset(2, 25, "a") + "\x1D\x02\x03"))}));
  EXPECT_EQ(info.IPTCDict.Value("Keywords"), "a");
  EXPECT_EQ(info.IPTCError, "");
}

TEST(Iptc, ALongCountIsACountOfBytes) {
  // Ten Unsigned Longs: 40 bytes of datasets.
  const Bytes data = Dataset(2, 25, "abc") + Dataset(2, 120, Bytes(27, 'c'));
  ASSERT_EQ(data.size(), 40u);
  Tiff t(true);
  Entry e = t.e.Undefined(33723, data);
  // Type 4 with count 10 means the reader must multiply by four to get 40 bytes. The trail line
  // then reports the entry as "7=Undefined * 40". Each dataset header is (40 − 3 − 27) / 2 = 5
  // bytes.
  e.type = 4;
  e.count = 10;
  t.Add(e);
  const ExifInfo info = ReadMemory(t.Build());
  EXPECT_EQ(All(info.IPTCDict), (Pairs{{"Keywords", "abc"}, {"Caption/Abstract", Bytes(27, 'c')}}));
  EXPECT_EQ(info.IPTCError, "");
  EXPECT_NE(info.DebugData.find("x83BB # IPTC metadata # 7=Undefined * 40 # 0 0 # See IPTC data"),
            std::string::npos);
}

TEST(Iptc, DatasetsJoinAcrossSegmentsAndTheTrailShowsTheVersion) {
  const ExifInfo info =
      ReadMemory(Jpeg({App13(Resource(0x0404, Dataset(2, 0, Bytes("\x00\x04", 2)) +
                                                   Dataset(2, 25, "a"))),
                       App13(Resource(0x0404, Dataset(2, 25, "b") + Dataset(2, 25, "a")))}));
  EXPECT_EQ(info.IPTCDict.Value("Keywords"), "a; b");
  EXPECT_NE(info.DebugData.find("JPEG/APP13=IPTC/8BIM/IPTC/ 0 :  : IIM Version &h0004\n"),
            std::string::npos);
  EXPECT_NE(info.DebugData.find("JPEG/APP13=IPTC/8BIM/IPTC/ 25 : Keywords : b\n"),
            std::string::npos);
}

struct IptcName {
  // Record 2 dataset number.
  int dataset;
  // Expected IPTCDict key.
  const char* name;
};

class IptcNames : public ::testing::TestWithParam<IptcName> {};

TEST_P(IptcNames, DatasetNumberGivesTheKey) {
  const ExifInfo info = ReadMemory(
      Jpeg({App13(Resource(0x0404, Dataset(2, std::uint8_t(GetParam().dataset), "v")))}));
  EXPECT_EQ(All(info.IPTCDict), (Pairs{{GetParam().name, "v"}}));
}

// Each case is named after its dataset number; the list covers every key that the earlier tests
// rely on, such as 25, 90 and 120.
INSTANTIATE_TEST_SUITE_P(
    Record2, IptcNames,
    ::testing::Values(IptcName{5, "Object Name"}, IptcName{10, "Urgency"},
                      IptcName{15, "Category"}, IptcName{20, "Supplemental Category"},
                      IptcName{25, "Keywords"}, IptcName{40, "Special Instruction"},
                      IptcName{55, "Date Created"}, IptcName{80, "By-line"},
                      IptcName{85, "By-line Title"}, IptcName{90, "City"},
                      IptcName{95, "Province/State"}, IptcName{101, "Country/Primary"},
                      IptcName{103, "Original Transmission Reference"},
                      IptcName{105, "Headline"}, IptcName{110, "Credit"}, IptcName{115, "Source"},
                      IptcName{116, "Copyright Notice"}, IptcName{120, "Caption/Abstract"},
                      IptcName{122, "Writer/Editor"}),
    [](const auto& info) { return std::to_string(info.param.dataset); });

}  // namespace
