// The tag table: key and display text of each row, with the examples and edge cases of the
// image, IFD0 and Exif tags.

#include <gtest/gtest.h>

#include <functional>

#include "metadata/TestSupport.h"

namespace {

using namespace fixtures;
using Make = std::function<Entry(const Entries&)>;

// One table row: a readable case name, a factory for a single directory entry, and the key and
// display text the reader must produce when that entry is read on its own.
struct RowCase {
  // Also used as the gtest instance name by kName below. Each name must be unique within its suite
  // and may hold only letters, digits and underscores.
  const char* name;
  // Called with the Entries of the Tiff under test and returns the entry to add. The entry is
  // built only when the test runs, from that Tiff's factories.
  Make entry;
  // Expected dictionary key. A tag with no table row gets Unknown( plus its number in upper-case
  // hex: 34853 gives Unknown(8825), 42016 gives Unknown(A420), and tag 0 gives Unknown(0) with no
  // zero padding.
  const char* key;
  // Expected display text. An empty string is a real expectation, e.g. for an entry with count
  // zero or for an ExifVersion whose type is not Undefined.
  const char* text;
};

// gtest finds this overload through argument-dependent lookup. Failure output then shows only the
// case name, not a raw byte dump of a struct that holds a std::function.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// Pastes expr after e., so a row names an Entries factory call such as Short(259, {1}). The lambda
// captures nothing, so it converts to the Make std::function.
#define ROW(name, expr, key, text) \
  RowCase { name, [](const Entries& e) { return e.expr; }, key, text }


// Enumerated tags map each listed value to a text; other values fall back to the number, sometimes
// followed by Not Known (Compression 11 gives 11 Not Known, Orientation 9 gives just 9).
// Resolutions are shown whole: YResolution 7/2 = 3.5 gives 4, while 300/0 keeps the plain
// fraction. ExposureTime shows up to three decimals, so 2/3 gives 0.667sec. Its denominator is
// signed, so 0xFFFFFFFB gives 1/-5sec. DateTime turns 2009:06:14 into 14/06/2009.
const RowCase kImageRows[] = {
    ROW("NewSubFileMain", Long(254, {0}), "NewSubFileType", "Main Image"),
    ROW("NewSubFileOther", Long(254, {1}), "NewSubFileType",
        "1 - bit values indicate type of imagegenerally within a multi image file"),
    ROW("ImageWidth", Short(256, {4000}), "ImageWidth", "4000"),
    ROW("ImageLength", Long(257, {3000}), "ImageLength", "3000"),
    ROW("BitsPerSample", Short(258, {8, 8, 8}), "BitsPerSample", "8, 8, 8"),
    ROW("CompressionNone", Short(259, {1}), "Compression", "No Compression"),
    ROW("CompressionRle", Short(259, {2}), "Compression", "CCITT modified Hufmann RLE"),
    ROW("CompressionG3", Short(259, {3}), "Compression", "CCITT Group 3 fax encoding"),
    ROW("CompressionG4", Short(259, {4}), "Compression", "CCITT Group 4 fax encoding"),
    ROW("CompressionLzw", Short(259, {5}), "Compression", "LZW"),
    ROW("CompressionOldJpeg", Short(259, {6}), "Compression", "JPEG 'old style'"),
    ROW("CompressionNewJpeg", Short(259, {7}), "Compression", "JPEG 'new style'"),
    ROW("CompressionDeflate", Short(259, {8}), "Compression", "Deflate ('Adobe style')'"),
    ROW("CompressionT85", Short(259, {9}), "Compression",
        "TIFF-F/FX std .. using ITU-T Rec.T.85 (~JBIG on B&W)"),
    ROW("CompressionT43", Short(259, {10}), "Compression",
        "TIFF-F/FX std .. using ITU-T Rec.T.43 (~JBIG on colour)"),
    ROW("CompressionPackBits", Short(259, {32773}), "Compression",
        "PackBits compression, aka Macintosh RLE"),
    ROW("CompressionUnlisted", Short(259, {11}), "Compression", "11 Not Known"),
    ROW("PhotometricWhite", Short(262, {0}), "PhotometricInterpretation", "WhiteIsZero"),
    ROW("PhotometricBlack", Short(262, {1}), "PhotometricInterpretation", "BlackIsZero"),
    ROW("PhotometricRgb", Short(262, {2}), "PhotometricInterpretation", "RGB"),
    ROW("PhotometricPalette", Short(262, {3}), "PhotometricInterpretation", "Palette colour"),
    ROW("PhotometricMask", Short(262, {4}), "PhotometricInterpretation", "Transparency Mask"),
    ROW("PhotometricSeparated", Short(262, {5}), "PhotometricInterpretation",
        "Separated, usually CYMK"),
    ROW("PhotometricYCbCr", Short(262, {6}), "PhotometricInterpretation", "YCbCr"),
    ROW("PhotometricSevenIsNoCode", Short(262, {7}), "PhotometricInterpretation", "7 Not Known"),
    ROW("PhotometricLab", Short(262, {8}), "PhotometricInterpretation", "CIE L*a*b*"),
    ROW("PhotometricIcc", Short(262, {9}), "PhotometricInterpretation",
        "CIE L*a*b* = ICC L*a*b*"),
    ROW("PhotometricItu", Short(262, {10}), "PhotometricInterpretation",
        "CIE L*a*b* = ITU L*a*b*"),
    ROW("PhotometricCfa", Short(262, {32803}), "PhotometricInterpretation",
        "CFA (Color Filter Array)"),
    ROW("PhotometricLinearRaw", Short(262, {34892}), "PhotometricInterpretation", "LinearRaw"),
    ROW("ImageDescription", Ascii(270, "Sunset"), "ImageDescription", "Sunset"),
    ROW("Make", Ascii(271, "Canon"), "Constructeur", "Canon"),
    ROW("Model", Ascii(272, "EOS 5D"), "Modele", "EOS 5D"),
    ROW("StripOffsets", Long(273, {8, 1000}), "StripOffsets", "8, 1000"),
    ROW("Orientation1", Short(274, {1}), "Orientation", "Normal (0 deg)"),
    ROW("Orientation2", Short(274, {2}), "Orientation", "Mirrored"),
    ROW("Orientation3", Short(274, {3}), "Orientation", "Upsidedown"),
    ROW("Orientation4", Short(274, {4}), "Orientation", "Upsidedown Mirrored"),
    ROW("Orientation5", Short(274, {5}), "Orientation", "90 deg CW Mirrored"),
    ROW("Orientation6", Short(274, {6}), "Orientation", "90 deg CCW"),
    ROW("Orientation7", Short(274, {7}), "Orientation", "90 deg CCW Mirrored"),
    ROW("Orientation8", Short(274, {8}), "Orientation", "90 deg CW"),
    ROW("OrientationUnlisted", Short(274, {9}), "Orientation", "9"),
    ROW("OrientationNoValue", Raw(274, 3, 0, 0), "Orientation", ""),
    ROW("SamplesPerPixel1", Short(277, {1}), "SamplesPerPixel",
        "1 e.g. bilevel, grayscale or palette colour"),
    ROW("SamplesPerPixel3", Short(277, {3}), "SamplesPerPixel", "3 e.g. RGB"),
    ROW("SamplesPerPixelUnlisted", Short(277, {4}), "SamplesPerPixel", "4"),
    ROW("RowsPerStrip", Long(278, {16}), "RowsPerStrip", "16"),
    ROW("StripByteCounts", Long(279, {1234}), "StripByteCounts", "1234"),
    ROW("XResolution", Rational(282, {{300, 1}}), "XResolution", "300"),
    ROW("XResolutionZeroDenominator", Rational(282, {{300, 0}}), "XResolution", "300/0"),
    ROW("XResolutionAsShort", Short(282, {72}), "XResolution", "72"),
    ROW("YResolutionRoundsHalfUp", Rational(283, {{7, 2}}), "YResolution", "4"),
    ROW("PlanarChunky", Short(284, {1}), "PlanarConfiguration", "Chunky, e.g. RGBRGB"),
    ROW("PlanarPlanar", Short(284, {2}), "PlanarConfiguration",
        "Planar, one component per plane e.g. RRRR...GGGG...BBBB..."),
    ROW("PlanarUnlisted", Short(284, {3}), "PlanarConfiguration", "3 Not Known"),
    ROW("ResolutionUnitInch", Short(296, {2}), "ResolutionUnit", "inch"),
    ROW("ResolutionUnitCm", Short(296, {3}), "ResolutionUnit", "cm"),
    ROW("ResolutionUnitUnlisted", Short(296, {1}), "ResolutionUnit", "1 Not Known"),
    ROW("Software", Ascii(305, "GIMP"), "Software", "GIMP"),
    ROW("DateTime", Ascii(306, "2009:06:14 15:30:00"), "DateTime", "14/06/2009 15:30:00"),
    ROW("DateTimeTrailingBlank", Ascii(306, "2009:06:14 15:30:00 "), "DateTime",
        "14/06/2009 5:30:00 "),
    ROW("Artist", Ascii(315, "Jean"), "Artist", "Jean"),
    ROW("Predictor1", Short(317, {1}), "Predictor", "No prediction scheme used before coding"),
    ROW("Predictor2", Short(317, {2}), "Predictor", "Horizontal differencing"),
    ROW("Predictor3", Short(317, {3}), "Predictor", "Floating Point Horizontal differencing"),
    ROW("PredictorUnlisted", Short(317, {4}), "Predictor", "4 Not Known"),
    ROW("WhitePoint", Rational(318, {{313, 1000}, {329, 1000}}), "WhitePoint",
        "313/1000, 329/1000"),
    ROW("PrimaryChromaticities", Rational(319, {{64, 100}}), "PrimaryChromaticities", "64/100"),
    ROW("YCbCrCoefficients", Rational(529, {{299, 1000}}), "YCbCrCoefficients", "299/1000"),
    ROW("YCbCrCentered", Short(531, {1}), "YCbCrPositioning", "Centered"),
    ROW("YCbCrCosited", Short(531, {2}), "YCbCrPositioning", "Co-sited"),
    ROW("YCbCrUnlisted", Short(531, {3}), "YCbCrPositioning", "3"),
    ROW("ReferenceBlackWhite", Rational(532, {{0, 1}}), "ReferenceBlackWhite", "0/1"),
    ROW("XmpAsBytes", Byte(700, {60, 63}), "XMP", "See XMPMetadata property"),
    ROW("Copyright", Ascii(33432, "(c) me"), "Copyright", "(c) me"),
    ROW("ExposureTimeFraction", Rational(33434, {{1, 250}}), "ExposureTime", "1/250sec"),
    ROW("ExposureTimeWhole", Rational(33434, {{10, 1}}), "ExposureTime", "10sec"),
    ROW("ExposureTimeRounded", Rational(33434, {{2, 3}}), "ExposureTime", "0.667sec"),
    ROW("ExposureTimeSmall", Rational(33434, {{4, 1000}}), "ExposureTime", "0.004sec"),
    ROW("ExposureTimeZeroDenominator", Rational(33434, {{1, 0}}), "ExposureTime", "? 1/0sec"),
    ROW("ExposureTimeNegativeDenominator", Rational(33434, {{1, 0xFFFFFFFB}}), "ExposureTime",
        "1/-5sec"),
    ROW("ExposureTimeNoValue", Raw(33434, 5, 0, 0), "ExposureTime", ""),
    ROW("FNumber", Rational(33437, {{28, 10}}), "FNumber", "F2.8"),
    ROW("FNumberWhole", Rational(33437, {{8, 1}}), "FNumber", "F8"),
    ROW("FNumberZeroDenominator", Rational(33437, {{28, 0}}), "FNumber", "? F28/0"),
    ROW("UnlistedTag", Long(34853, {0}), "Unknown(8825)", "0"),
    ROW("UnlistedTagA420", Ascii(42016, "id"), "Unknown(A420)", "id"),
    ROW("UnlistedTagZero", Short(0, {5}), "Unknown(0)", "5"),
    ROW("UnlistedTagBelowExifRows", Short(41995, {5}), "Unknown(A40B)", "5"),
};

// These rows also go into IFD0 in the test below, so a key depends only on the tag number. The
// APEX texts fit 2^-v seconds: ShutterSpeedValue 7 gives 1/128sec, 6.5 gives 1/90.5sec, 1 gives
// 0.5sec and -2 gives 4sec. ApertureValue fits F sqrt(2)^v: 5 gives 2^2.5 = 5.657, shown as F5.66.
// A zero denominator gets a ? prefix for some tags (ShutterSpeedValue 5/0 gives ? 5/0) and stays
// bare for others (FocalLength 50/0 gives 50/0mm).
const RowCase kExifRows[] = {
    ROW("ExposureProgramManual", Short(34850, {1}), "ExposureProgram", "Manual"),
    ROW("ExposureProgramNormal", Short(34850, {2}), "ExposureProgram", "Normal"),
    ROW("ExposureProgramAperture", Short(34850, {3}), "ExposureProgram", "Aperture Priority"),
    ROW("ExposureProgramShutter", Short(34850, {4}), "ExposureProgram", "Shutter Priority"),
    ROW("ExposureProgramCreative", Short(34850, {5}), "ExposureProgram", "Creative"),
    ROW("ExposureProgramAction", Short(34850, {6}), "ExposureProgram", "Action"),
    ROW("ExposureProgramPortrait", Short(34850, {7}), "ExposureProgram", "Portrait"),
    ROW("ExposureProgramLandscape", Short(34850, {8}), "ExposureProgram", "Landscape"),
    ROW("ExposureProgramZero", Short(34850, {0}), "ExposureProgram", "Not Defined"),
    ROW("ExposureProgramNine", Short(34850, {9}), "ExposureProgram", "Not Defined"),
    ROW("IsoFirstValueOnly", Short(34855, {100, 200}), "ISOSpeedRating", "ISO100"),
    ROW("IsoNoValue", Raw(34855, 3, 0, 0), "ISOSpeedRating", ""),
    ROW("ExifVersion", Undefined(36864, "0221"), "ExifVersion", "0221"),
    ROW("ExifVersionNotUndefined", Short(36864, {1}), "ExifVersion", ""),
    ROW("DateTimeOriginal", Ascii(36867, "2010:12:31 23:59:58"), "DateTimeOriginal",
        "31/12/2010 23:59:58"),
    ROW("DateTimeDigitized", Ascii(36868, "2010:01:02 03:04:05"), "DateTimeDigitized",
        "02/01/2010 03:04:05"),
    ROW("ComponentsYCbCr", Undefined(37121, Bytes("\x01\x02\x03\x00", 4)),
        "ComponentsConfiguration", "Y Cb Cr "),
    ROW("ComponentsRgb", Undefined(37121, Bytes("\x04\x05\x06\x00", 4)),
        "ComponentsConfiguration", "R G B "),
    ROW("ComponentsNone", Undefined(37121, Bytes(4, '\0')), "ComponentsConfiguration", ""),
    ROW("ComponentsNotUndefined", Short(37121, {1, 2}), "ComponentsConfiguration", ""),
    ROW("CompressedBitsUnrounded", Rational(37122, {{1, 3}}), "CompressedBitsPerPixel",
        "0.3333333333333333"),
    ROW("CompressedBitsZeroDenominator", Rational(37122, {{5, 0}}), "CompressedBitsPerPixel",
        "5/0"),
    ROW("Shutter7", SRational(37377, {{7, 1}}), "ShutterSpeedValue", "1/128sec"),
    ROW("Shutter6Half", SRational(37377, {{13, 2}}), "ShutterSpeedValue", "1/90.5sec"),
    ROW("Shutter0", SRational(37377, {{0, 1}}), "ShutterSpeedValue", "1sec"),
    ROW("Shutter1IsFirstBranch", SRational(37377, {{1, 1}}), "ShutterSpeedValue", "0.5sec"),
    ROW("ShutterNegative", SRational(37377, {{-2, 1}}), "ShutterSpeedValue", "4sec"),
    ROW("ShutterZeroDenominator", SRational(37377, {{5, 0}}), "ShutterSpeedValue", "? 5/0"),
    ROW("Aperture4", Rational(37378, {{4, 1}}), "ApertureValue", "F4"),
    ROW("Aperture5", Rational(37378, {{5, 1}}), "ApertureValue", "F5.66"),
    ROW("ApertureZeroDenominator", Rational(37378, {{3, 0}}), "ApertureValue", "? 3/0"),
    ROW("BrightnessUnknown", SRational(37379, {{-1, 5}}), "BrightnessValue", "Unknown"),
    ROW("BrightnessUnknownBeforeDenominator", SRational(37379, {{-1, 0}}), "BrightnessValue",
        "Unknown"),
    ROW("BrightnessNegative", SRational(37379, {{5, -1}}), "BrightnessValue", "-5EV"),
    ROW("BrightnessPositive", SRational(37379, {{7, 2}}), "BrightnessValue", "+3.5EV"),
    ROW("BrightnessZeroDenominator", SRational(37379, {{7, 0}}), "BrightnessValue", "? 7/0EV"),
    ROW("BiasThird", SRational(37380, {{1, 3}}), "ExposureBiasValue", "+0.33EV"),
    ROW("BiasMinusTwoThirds", SRational(37380, {{-2, 3}}), "ExposureBiasValue", "-0.67EV"),
    ROW("BiasZero", SRational(37380, {{0, 1}}), "ExposureBiasValue", "0EV"),
    ROW("BiasRoundsToZero", SRational(37380, {{1, 1000}}), "ExposureBiasValue", "0EV"),
    ROW("BiasZeroDenominator", SRational(37380, {{1, 0}}), "ExposureBiasValue", "? 1/0EV"),
    ROW("MaxAperture", Rational(37381, {{3, 1}}), "MaxApertureValue", "F2.83"),
    ROW("MaxApertureZeroDenominator", Rational(37381, {{3, 0}}), "MaxApertureValue", "? F3/0"),
    ROW("SubjectDistance", Rational(37382, {{5, 2}}), "SubjectDistance", "2.5m"),
    ROW("SubjectDistanceZeroDenominator", Rational(37382, {{5, 0}}), "SubjectDistance", "5/0m"),
    ROW("MeteringAverage", Short(37383, {1}), "MeteringMode", "Average"),
    ROW("MeteringCenter", Short(37383, {2}), "MeteringMode", "Center Weighted Average"),
    ROW("MeteringSpot", Short(37383, {3}), "MeteringMode", "Spot"),
    ROW("MeteringMultiSpot", Short(37383, {4}), "MeteringMode", "MultiSpot"),
    ROW("MeteringPattern", Short(37383, {5}), "MeteringMode", "Pattern"),
    ROW("MeteringPartial", Short(37383, {6}), "MeteringMode", "Partial"),
    ROW("MeteringZero", Short(37383, {0}), "MeteringMode", "Unknown"),
    ROW("Metering255", Short(37383, {255}), "MeteringMode", "Unknown"),
    ROW("LightAuto", Short(37384, {0}), "LightSource", "Auto"),
    ROW("LightDaylight", Short(37384, {1}), "LightSource", "Daylight"),
    ROW("LightFluorescent", Short(37384, {2}), "LightSource", "Fluorescent"),
    ROW("LightTungsten", Short(37384, {3}), "LightSource", "Tungsten (incandescent light)"),
    ROW("LightFlash", Short(37384, {4}), "LightSource", "Flash"),
    ROW("LightFine", Short(37384, {9}), "LightSource", "Fine weather"),
    ROW("LightCloudy", Short(37384, {10}), "LightSource", "Cloudy weather"),
    ROW("LightShade", Short(37384, {11}), "LightSource", "Shade"),
    ROW("LightD", Short(37384, {12}), "LightSource",
        "Daylight fluorescent (D 5700 \xE2\x80\x93 7100K)"),
    ROW("LightN", Short(37384, {13}), "LightSource",
        "Day white fluorescent (N 4600 \xE2\x80\x93 5400K)"),
    ROW("LightW", Short(37384, {14}), "LightSource",
        "Cool white fluorescent (W 3900 \xE2\x80\x93 4500K)"),
    ROW("LightWW", Short(37384, {15}), "LightSource",
        "White fluorescent (WW 3200 \xE2\x80\x93 3700K)"),
    ROW("Light16", Short(37384, {16}), "LightSource", "other light source"),
    ROW("LightA", Short(37384, {17}), "LightSource", "Standard light A"),
    ROW("LightB", Short(37384, {18}), "LightSource", "Standard light B"),
    ROW("LightC", Short(37384, {19}), "LightSource", "Standard light C"),
    ROW("LightD55", Short(37384, {20}), "LightSource", "D55"),
    ROW("LightD65", Short(37384, {21}), "LightSource", "D65"),
    ROW("LightD75", Short(37384, {22}), "LightSource", "D75"),
    ROW("LightD50", Short(37384, {23}), "LightSource", "D50"),
    ROW("LightStudio", Short(37384, {24}), "LightSource", "ISO studio tungsten"),
    ROW("Light255", Short(37384, {255}), "LightSource", "other light source"),
    ROW("Flash0", Short(37385, {0}), "Flash", "Did Not Fire"),
    ROW("Flash1", Short(37385, {1}), "Flash", "Fired"),
    ROW("Flash5", Short(37385, {5}), "Flash", "Fired,No Strobe Return"),
    ROW("Flash7", Short(37385, {7}), "Flash", "Fired,Strobe Return Detected"),
    ROW("Flash16", Short(37385, {16}), "Flash", "Did Not Fire,Compulsory"),
    ROW("Flash24", Short(37385, {24}), "Flash", "Did Not Fire,Auto"),
    ROW("Flash25", Short(37385, {25}), "Flash", "Fired,Auto"),
    ROW("Flash32", Short(37385, {32}), "Flash", "Did Not Fire"),
    ROW("Flash65", Short(37385, {65}), "Flash", "Fired,Red Eye"),
    ROW("Flash95", Short(37385, {95}), "Flash", "Fired,Strobe Return Detected,Auto,Red Eye"),
    ROW("FlashHugeValue", Double(37385, {1e300}), "Flash",
        "Fired,Strobe Return Detected,Auto,Red Eye"),
    ROW("FlashNegative", SLong(37385, {-1}), "Flash", "Fired"),
    ROW("FocalLength", Rational(37386, {{50, 1}}), "FocalLength", "50mm"),
    ROW("FocalLengthFraction", Rational(37386, {{35, 2}}), "FocalLength", "17.5mm"),
    ROW("FocalLengthZeroDenominator", Rational(37386, {{50, 0}}), "FocalLength", "50/0mm"),
    ROW("MakerNote", Undefined(37500, "AB"), "MakerNote", "&h4142"),
    ROW("UserComment", Undefined(37510, Bytes("ASCII\0\0\0Hi", 10)), "UserComment",
        "&h4153434949000000" "4869"),
    ROW("SubsecTime", Ascii(37520, "12"), "SubsecTime", "12"),
    ROW("SubSecTimeOriginal", Ascii(37521, "34"), "SubSecTimeOriginal", "34"),
    ROW("SubsecTimeDigitized", Ascii(37522, "56"), "SubsecTimeDigitized", "56"),
    ROW("Title", Byte(40091, {84, 0}), "Title", "84, 0"),
    ROW("Comments", Byte(40092, {67, 0}), "Comments", "67, 0"),
    ROW("Author", Byte(40093, {65, 0}), "Author", "65, 0"),
    ROW("XPKeywords", Byte(40094, {75, 0}), "Keywords", "75, 0"),
    ROW("Subject", Byte(40095, {83, 0}), "Subject", "83, 0"),
    ROW("FlashPixVersion", Undefined(40960, "0100"), "FlashPixVersion", "0100"),
    ROW("ColorSpaceSrgb", Short(40961, {1}), "ColorSpace", "sRGB"),
    ROW("ColorSpaceUncalibrated", Short(40961, {65535}), "ColorSpace", "Uncalibrated"),
    ROW("ColorSpaceMinusOne", SShort(40961, {-1}), "ColorSpace", "Uncalibrated"),
    ROW("ColorSpaceOther", Short(40961, {2}), "ColorSpace", "Unknown"),
    ROW("ExifImageWidth", Long(40962, {5616}), "ExifImageWidth", "5616"),
    ROW("ExifImageHeight", Short(40963, {3744}), "ExifImageHeight", "3744"),
    ROW("RelatedSoundFile", Ascii(40964, "SND00001.WAV"), "RelatedSoundFile", "SND00001.WAV"),
    ROW("Interoperability", Long(40965, {1234}), "ExifInteroperability",
        "===== IFD Not Interpreted ====="),
    ROW("FocalPlaneX", Rational(41486, {{3000, 7}}), "FocalPlaneXResolution", "429"),
    ROW("FocalPlaneXZeroDenominator", Rational(41486, {{3000, 0}}), "FocalPlaneXResolution",
        "3000/0"),
    ROW("FocalPlaneY", Rational(41487, {{3744000, 958}}), "FocalPlaneYResolution", "3908"),
    ROW("FocalPlaneUnitInch", Short(41488, {2}), "FocalPlaneResolutionUnit", "inch"),
    ROW("FocalPlaneUnitCm", Short(41488, {3}), "FocalPlaneResolutionUnit", "cm"),
    ROW("FocalPlaneUnitUnlisted", Short(41488, {4}), "FocalPlaneResolutionUnit", "4 Not Known"),
    ROW("ExposureIndex", Rational(41493, {{100, 1}}), "ExposureIndex", "100/1"),
    ROW("SensingNotDefined", Short(41495, {1}), "SensingMethod", "Not defined"),
    ROW("SensingOneChip", Short(41495, {2}), "SensingMethod", "One-chip color area sensor"),
    ROW("SensingTwoChip", Short(41495, {3}), "SensingMethod", "Two-chip color area sensor"),
    ROW("SensingThreeChip", Short(41495, {4}), "SensingMethod", "Three-chip color area sensor"),
    ROW("SensingSequential", Short(41495, {5}), "SensingMethod", "Color sequential area sensor"),
    ROW("SensingTrilinear", Short(41495, {7}), "SensingMethod", "Trilinear sensor"),
    ROW("SensingLinear", Short(41495, {8}), "SensingMethod", "Color sequential linear sensor"),
    ROW("SensingUnlisted", Short(41495, {6}), "SensingMethod", "6 Not Known"),
    ROW("FileSourceByte3", Undefined(41728, "\x03"), "FileSource", "Digital Still Camera"),
    ROW("FileSourceByte2", Undefined(41728, "\x02"), "FileSource", "&h02 Not Known"),
    ROW("FileSourceShort3", Short(41728, {3}), "FileSource", "Digital Still Camera"),
    ROW("FileSourceShort4", Short(41728, {4}), "FileSource", "4 Not Known"),
    ROW("FileSourceNoValue", Raw(41728, 7, 0, 0), "FileSource", "&h"),
    ROW("SceneTypeByte1", Undefined(41729, "\x01"), "SceneType", "Directly Photographed"),
    ROW("SceneTypeByte2", Undefined(41729, "\x02"), "SceneType", "&h02 Not Known"),
    ROW("SceneTypeShort1", Short(41729, {1}), "SceneType", "Directly Photographed"),
    ROW("CFAPattern", Undefined(41730, Bytes("\x00\x02\x00\x02", 4)), "CFAPattern",
        "&h00020002"),
    ROW("CustomRenderedNormal", Short(41985, {0}), "CustomRendered", "Normal"),
    ROW("CustomRenderedCustom", Short(41985, {1}), "CustomRendered", "Custom"),
    ROW("CustomRenderedUnlisted", Short(41985, {2}), "CustomRendered", "2 Not Known"),
    ROW("ExposureModeAuto", Short(41986, {0}), "ExposureMode", "Auto"),
    ROW("ExposureModeManual", Short(41986, {1}), "ExposureMode", "Manual"),
    ROW("ExposureModeBracket", Short(41986, {2}), "ExposureMode", "AutoBracket"),
    ROW("ExposureModeUnlisted", Short(41986, {3}), "ExposureMode", "3 Not Known"),
    ROW("WhiteBalanceAuto", Short(41987, {0}), "WhiteBalance", "Auto"),
    ROW("WhiteBalanceManual", Short(41987, {1}), "WhiteBalance", "Manual"),
    ROW("WhiteBalanceUnlisted", Short(41987, {7}), "WhiteBalance", "7 Not Known"),
    ROW("ZoomNotUsedZeroOverZero", Rational(41988, {{0, 0}}), "DigitalZoomRatio",
        "Digital Zoom Not Used"),
    ROW("ZoomNotUsed", Rational(41988, {{0, 100}}), "DigitalZoomRatio", "Digital Zoom Not Used"),
    ROW("Zoom", Rational(41988, {{3, 2}}), "DigitalZoomRatio", "1.5"),
    ROW("ZoomZeroDenominatorKeepsDecodedText", Rational(41988, {{3, 0}}), "DigitalZoomRatio",
        "3/0"),
    ROW("FocalLength35", Short(41989, {50}), "FocalLength35mmFilm", "50"),
    ROW("SceneStandard", Short(41990, {0}), "SceneCaptureType", "Standard"),
    ROW("SceneLandscape", Short(41990, {1}), "SceneCaptureType", "Landscape"),
    ROW("ScenePortrait", Short(41990, {2}), "SceneCaptureType", "Portrait"),
    ROW("SceneNight", Short(41990, {3}), "SceneCaptureType", "Night Scene"),
    ROW("SceneUnlisted", Short(41990, {4}), "SceneCaptureType", "4 Not Known"),
    ROW("GainNone", Short(41991, {0}), "GainControl", "None"),
    ROW("GainLowUp", Short(41991, {1}), "GainControl", "Low Gain Up"),
    ROW("GainHighUp", Short(41991, {2}), "GainControl", "High Gain Up"),
    ROW("GainLowDown", Short(41991, {3}), "GainControl", "Low Gain Down"),
    ROW("GainHighDown", Short(41991, {4}), "GainControl", "High Gain Down"),
    ROW("GainUnlisted", Short(41991, {5}), "GainControl", "5 Not Known"),
    ROW("ContrastNormal", Short(41992, {0}), "Contrast", "Normal"),
    ROW("ContrastSoft", Short(41992, {1}), "Contrast", "Soft"),
    ROW("ContrastHard", Short(41992, {2}), "Contrast", "Hard"),
    ROW("ContrastUnlisted", Short(41992, {3}), "Contrast", "3 Not Known"),
    ROW("SaturationNormal", Short(41993, {0}), "Saturation", "Normal"),
    ROW("SaturationLow", Short(41993, {1}), "Saturation", "Low Saturation"),
    ROW("SaturationHigh", Short(41993, {2}), "Saturation", "High Saturation"),
    ROW("SaturationUnlisted", Short(41993, {3}), "Saturation", "3 Not Known"),
    ROW("SharpnessNormal", Short(41994, {0}), "Sharpness", "Normal"),
    ROW("SharpnessSoft", Short(41994, {1}), "Sharpness", "Soft"),
    ROW("SharpnessHard", Short(41994, {2}), "Sharpness", "Hard"),
    ROW("SharpnessUnlisted", Short(41994, {3}), "Sharpness", "3 Not Known"),
    ROW("DistanceUnknown", Short(41996, {0}), "SubjectDistanceRange", "Unknown"),
    ROW("DistanceMacro", Short(41996, {1}), "SubjectDistanceRange", "Macro"),
    ROW("DistanceClose", Short(41996, {2}), "SubjectDistanceRange", "Close View"),
    ROW("DistanceDistant", Short(41996, {3}), "SubjectDistanceRange", "Distant View"),
    ROW("DistanceUnlisted", Short(41996, {4}), "SubjectDistanceRange", "4 Not Known"),
    ROW("PrintIM", Undefined(50341, "PrintIM"), "PrintIM", "&h5072696E74494D"),
};

#undef ROW

// Parameterised fixture with no state of its own. Each RowCase becomes one instance of KeyAndText.
class TagTable : public ::testing::TestWithParam<RowCase> {};

// Each row runs alone in a fresh block, so no other entry can add to its key or alter its text
// through the store rule.
TEST_P(TagTable, KeyAndText) {
  // true gives the little-endian II byte order. The rows run only in this order, while the loop
  // test further down uses the other one.
  Tiff t(true);
  // The row's factory gets this Tiff's Entries, and its single entry is written into IFD0.
  t.Add(GetParam().entry(t.e));
  // Build serialises the header and directory, and ReadMemory parses those bytes as a whole file
  // into the dictionary and status texts.
  const ExifInfo info = ReadMemory(t.Build());
  // Exactly one pair is required. No row holds a SubIFD pointer, so no ExifOffset or other extra
  // key may appear. The assert stops the test before Key(0) is read from an empty dictionary.
  ASSERT_EQ(info.ExifDict.Count(), 1u);
  // The key comes from the tag number alone. A tag inside the table's range but without a row,
  // such as 41995 between Sharpness and SubjectDistanceRange, still gives Unknown(A40B).
  EXPECT_EQ(info.ExifDict.Key(0), GetParam().key);
  // Flash text follows bits: 95 = 64+16+8+4+2+1 lists Fired, Strobe Return Detected, Auto and Red
  // Eye, while 32 adds nothing to Did Not Fire. ComponentsConfiguration maps bytes 1 to 6 to Y,
  // Cb, Cr, R, G, B, each followed by a space, and a zero byte adds nothing.
  EXPECT_EQ(info.ExifDict.ValueAt(0), GetParam().text);
}

// Turns each row's name into the instance name, so a failure reads e.g.
// Exif/TagTable.KeyAndText/Flash95.
const auto kName = [](const auto& info) { return std::string(info.param.name); };
// Both arrays share one test body. The prefix shows which array a failing row came from.
INSTANTIATE_TEST_SUITE_P(ImageAndIfd0, TagTable, ::testing::ValuesIn(kImageRows), kName);
INSTANTIATE_TEST_SUITE_P(Exif, TagTable, ::testing::ValuesIn(kExifRows), kName);

// Lists one tag per table row. If any row stopped matching its tag, that key would start with
// Unknown( and this test would fail. The list also holds 33723, 34377 and 34665, which have no
// case in the arrays above.
TEST(TagTableRows, EveryRowHasItsOwnTag) {
  // 34 image and IFD0 rows and 53 Exif rows: none falls back to the Unknown key.
  const std::vector<std::uint16_t> tags = {
      254,   256,   257,   258,   259,   262,   270,   271,   272,   273,   274,   277,
      278,   279,   282,   283,   284,   296,   305,   306,   315,   317,   318,   319,
      529,   531,   532,   700,   33432, 33434, 33437, 33723, 34377, 34665, 34850, 34855,
      36864, 36867, 36868, 37121, 37122, 37377, 37378, 37379, 37380, 37381, 37382, 37383,
      37384, 37385, 37386, 37500, 37510, 37520, 37521, 37522, 40091, 40092, 40093, 40094,
      40095, 40960, 40961, 40962, 40963, 40964, 40965, 41486, 41487, 41488, 41493, 41495,
      41728, 41729, 41730, 41985, 41986, 41987, 41988, 41989, 41990, 41991, 41992, 41993,
      41994, 41996, 50341};
  // Keeps the count in the comment above true. Adding or removing a tag without changing 34 + 53 =
  // 87 fails here first.
  ASSERT_EQ(tags.size(), 34u + 53u);
  // false gives the big-endian MM byte order, so the table lookup is also checked in the order the
  // row tests do not use.
  Tiff t(false);
  // Type 13 has no decoding, as UnknownTypeReadsNothing in the TIFF tests shows, so every text
  // stays empty and only the key matters.
  for (auto tag : tags) t.Add(t.e.Raw(tag, 13, 0, 0));  // no value, no nested walk
  // All 87 entries are parsed from a single IFD0.
  const ExifInfo info = ReadMemory(t.Build());
  // One pair per tag. Two tags sharing a key would merge into one pair under the store rule, so
  // this also shows that every tag has its own key.
  ASSERT_EQ(info.ExifDict.Count(), tags.size());
  // The dictionary iterates as key and text pairs, and only the key is inspected.
  for (const auto& [key, text] : info.ExifDict) EXPECT_EQ(key.find("Unknown("), std::string::npos);
}

// XMP (tag 700) of type Undefined copies its payload into XMPMetadata. The dictionary only gets a
// fixed pointer text.
TEST(TagTableRows, XmpEntryOfTypeUndefinedFillsThePacket) {
  const Bytes packet = "<x:xmpmeta>\0odd bytes\xFF</x:xmpmeta>";
  Tiff t(true);
  // The Byte form of tag 700 in the image rows gives the same dictionary text. Only the Undefined
  // type fills the packet.
  t.Add(t.e.Undefined(700, packet));
  const ExifInfo info = ReadMemory(t.Build());
  // Value looks the pair up by key. The text does not depend on what the packet holds.
  EXPECT_EQ(info.ExifDict.Value("XMP"), "See XMPMetadata property");
  // The packet is compared byte for byte with what the entry carried, with no text decoding in
  // between.
  EXPECT_EQ(info.XMPMetadata, packet);
}

// A later XMP entry of another type empties the packet an earlier Undefined entry set, so the last
// XMP entry decides XMPMetadata.
TEST(TagTableRows, XmpEntryOfAnotherTypeEmptiesThePacket) {
  Tiff t(true);
  t.Add(t.e.Undefined(700, "first")).Add(t.e.Byte(700, {60, 63, 120}));
  const ExifInfo info = ReadMemory(t.Build());
  // Both entries give the key XMP and the same text, so the store rule keeps one pair with that
  // text once.
  EXPECT_EQ(info.ExifDict.Value("XMP"), "See XMPMetadata property");
  // Empty rather than first: the Byte entry resets the packet instead of leaving the earlier one
  // in place.
  EXPECT_EQ(info.XMPMetadata, "");
}

}  // namespace
