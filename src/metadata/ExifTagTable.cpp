// The tag table: the key and the display text of every directory entry.

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "metadata/ByteReader.h"
#include "metadata/ConvExifDate.h"
#include "metadata/ExifFormat.h"
#include "metadata/ExifInfo.h"
#include "metadata/ExifInfoDetail.h"

namespace {

using metadata::NumberText;

// One row of an enumeration table; the code is a double so it compares directly with the entry's
// first value, which is a double too.
struct Code {
  double code;
  const char* text;
};

// What an enumeration writes for a value that it does not list.
enum class Otherwise { NotKnown, KeepDecoded, Fixed };

// A Compression value not listed here becomes its number text followed by " Not Known" through
// enumerate.
constexpr Code kCompression[] = {
    {1, "No Compression"},
    {2, "CCITT modified Hufmann RLE"},
    {3, "CCITT Group 3 fax encoding"},
    {4, "CCITT Group 4 fax encoding"},
    {5, "LZW"},
    {6, "JPEG 'old style'"},
    {7, "JPEG 'new style'"},
    {8, "Deflate ('Adobe style')'"},
    {9, "TIFF-F/FX std .. using ITU-T Rec.T.85 (~JBIG on B&W)"},
    {10, "TIFF-F/FX std .. using ITU-T Rec.T.43 (~JBIG on colour)"},
    {32773, "PackBits compression, aka Macintosh RLE"},
};
// 7 and the values between 10 and 32803 have no row and fall to the " Not Known" text.
constexpr Code kPhotometric[] = {
    {0, "WhiteIsZero"},
    {1, "BlackIsZero"},
    {2, "RGB"},
    {3, "Palette colour"},
    {4, "Transparency Mask"},
    {5, "Separated, usually CYMK"},
    {6, "YCbCr"},
    {8, "CIE L*a*b*"},
    {9, "CIE L*a*b* = ICC L*a*b*"},
    {10, "CIE L*a*b* = ITU L*a*b*"},
    {32803, "CFA (Color Filter Array)"},
    {34892, "LinearRaw"},
};
// The photo import compares these texts to choose a rotation.
constexpr Code kOrientation[] = {
    {1, "Normal (0 deg)"},      {2, "Mirrored"},   {3, "Upsidedown"},
    {4, "Upsidedown Mirrored"}, {5, "90 deg CW Mirrored"}, {6, "90 deg CCW"},
    {7, "90 deg CCW Mirrored"}, {8, "90 deg CW"},
};
// Only one and three samples are listed; used with KeepDecoded, so a count such as 4 keeps the
// decoded text.
constexpr Code kSamplesPerPixel[] = {
    {1, "1 e.g. bilevel, grayscale or palette colour"},
    {3, "3 e.g. RGB"},
};
constexpr Code kPlanarConfiguration[] = {
    {1, "Chunky, e.g. RGBRGB"},
    {2, "Planar, one component per plane e.g. RRRR...GGGG...BBBB..."},
};
// Shared by ResolutionUnit and FocalPlaneResolutionUnit; value 1, which has no row, gives the "
// Not Known" text.
constexpr Code kResolutionUnit[] = {{2, "inch"}, {3, "cm"}};
constexpr Code kPredictor[] = {
    {1, "No prediction scheme used before coding"},
    {2, "Horizontal differencing"},
    {3, "Floating Point Horizontal differencing"},
};
constexpr Code kYCbCrPositioning[] = {{1, "Centered"}, {2, "Co-sited"}};
// Used with Otherwise::Fixed: 0 and any value above 8 read "Not Defined".
constexpr Code kExposureProgram[] = {
    {1, "Manual"},   {2, "Normal"}, {3, "Aperture Priority"}, {4, "Shutter Priority"},
    {5, "Creative"}, {6, "Action"}, {7, "Portrait"},          {8, "Landscape"},
};
// Used with Otherwise::Fixed: 0 and any other unlisted value read "Unknown".
constexpr Code kMeteringMode[] = {
    {1, "Average"}, {2, "Center Weighted Average"}, {3, "Spot"},
    {4, "MultiSpot"}, {5, "Pattern"}, {6, "Partial"},
};
// The dash of the fluorescent ranges is an en dash (U+2013).
constexpr Code kLightSource[] = {
    {0, "Auto"},
    {1, "Daylight"},
    {2, "Fluorescent"},
    {3, "Tungsten (incandescent light)"},
    {4, "Flash"},
    {9, "Fine weather"},
    {10, "Cloudy weather"},
    {11, "Shade"},
    {12, "Daylight fluorescent (D 5700 \u2013 7100K)"},
    {13, "Day white fluorescent (N 4600 \u2013 5400K)"},
    {14, "Cool white fluorescent (W 3900 \u2013 4500K)"},
    {15, "White fluorescent (WW 3200 \u2013 3700K)"},
    {17, "Standard light A"},
    {18, "Standard light B"},
    {19, "Standard light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
    {23, "D50"},
    {24, "ISO studio tungsten"},
};
constexpr Code kSensingMethod[] = {
    {1, "Not defined"},
    {2, "One-chip color area sensor"},
    {3, "Two-chip color area sensor"},
    {4, "Three-chip color area sensor"},
    {5, "Color sequential area sensor"},
    {7, "Trilinear sensor"},
    {8, "Color sequential linear sensor"},
};
constexpr Code kCustomRendered[] = {{0, "Normal"}, {1, "Custom"}};
constexpr Code kExposureMode[] = {{0, "Auto"}, {1, "Manual"}, {2, "AutoBracket"}};
constexpr Code kWhiteBalance[] = {{0, "Auto"}, {1, "Manual"}};
constexpr Code kSceneCaptureType[] = {
    {0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night Scene"}};
constexpr Code kGainControl[] = {
    {0, "None"}, {1, "Low Gain Up"}, {2, "High Gain Up"}, {3, "Low Gain Down"},
    {4, "High Gain Down"}};
// Shared by Contrast and Sharpness, which use the same three values.
constexpr Code kContrastOrSharpness[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr Code kSaturation[] = {{0, "Normal"}, {1, "Low Saturation"}, {2, "High Saturation"}};
constexpr Code kSubjectDistanceRange[] = {
    {0, "Unknown"}, {1, "Macro"}, {2, "Close View"}, {3, "Distant View"}};

// sqrt(2) as the nearest double: APEX aperture values are powers of it.
constexpr double kApexAperture = 1.4142135623730951;

// "+0.33EV", "-0.67EV", "0EV": the sign test is on the rounded value.
std::string SignedEv(double x) {
  // Testing the rounded r rather than x keeps a value that rounds to zero from getting a plus
  // sign.
  const double r = metadata::RoundHalfUp(x, 2);
  return (r > 0 ? "+" : "") + NumberText(r) + "EV";
}

// Bits 0 (fired), 1-2 (strobe return), 3-4 (mode) and 6 (red eye) of the flash value.
std::string FlashText(double v) {
  // The double is clamped to the 32-bit range before the cast and NaN stays 0, so the conversion
  // never meets a value the integer cannot hold; a fraction is truncated toward zero.
  std::int64_t f = 0;
  if (v >= std::numeric_limits<std::int32_t>::max()) {
    f = std::numeric_limits<std::int32_t>::max();
  } else if (v <= std::numeric_limits<std::int32_t>::min()) {
    f = std::numeric_limits<std::int32_t>::min();
  } else if (!std::isnan(v)) {
    f = static_cast<std::int64_t>(v);
  }
  // Floor division, so each step drops low bits of a negative value as a right shift would:
  // floorDiv(-3, 2) is -2, where -3 / 2 alone gives -1.
  auto floorDiv = [](std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && (a < 0) ? 1 : 0);
  };
  // Bit 0 chooses the first text and each later test adds one ending in a comma. Example: 25 (bits
  // 0, 3, 4) gives "Fired,"; halved to 12, bits 1-2 are 0 and add nothing; divided by 4 it is 3,
  // so "Auto," follows.
  std::string s = f % 2 == 0 ? "Did Not Fire," : "Fired,";
  f = floorDiv(f, 2);
  std::int64_t m = f % 4;
  if (m == 2) s += "No Strobe Return,";
  if (m == 3) s += "Strobe Return Detected,";
  f = floorDiv(f, 4);
  m = f % 4;
  if (m == 3) s += "Auto,";
  // Modes 1 and 2 both read "Compulsory,".
  if (m == 1 || m == 2) s += "Compulsory,";
  // Dividing by 8 drops bits 3-5, so the test below reads bit 6: 65 ends as "Fired,Red Eye".
  f = floorDiv(f, 8);
  if (f % 2 == 1) s += "Red Eye,";
  // Every path keeps at least the first text, so there is always a trailing comma to remove.
  s.pop_back();
  return s;
}

// Bytes 1-6 map to Y, Cb, Cr, R, G, B, each followed by a blank, and any other byte adds nothing:
// bytes 1, 2, 3, 0 give "Y Cb Cr ".
std::string ComponentsText(const std::string& bytes, std::uint64_t count) {
  static const char* const names[] = {"", "Y ", "Cb ", "Cr ", "R ", "G ", "B "};
  std::string s;
  // The count is capped by the stored bytes, so a count larger than the data never reads past its
  // end.
  const std::uint64_t n = std::min<std::uint64_t>(count, bytes.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 1 && c <= 6) s += names[c];
  }
  return s;
}

// Uppercase hexadecimal without leading zeros; the do-while writes "0" for tag 0, and 42016 gives
// "Unknown(A420)".
std::string UnknownKey(std::uint32_t tag) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[tag & 0xF]);
    tag >>= 4;
  } while (tag != 0);
  return "Unknown(" + hex + ")";
}

}  // namespace

void ExifInfo::SpecificTagProcess(TagEntry& e) {
  // D aliases the entry's text, so each assignment rewrites what the entry shows; cases that leave
  // D alone keep the decoded text.
  std::string& D = e.TagString;
  const double v = e.TagValue0;
  const std::int32_t d = e.TagBottom0;
  // The division is done in double, so a zero denominator yields an infinity or NaN rather than a
  // trap.
  const double x = v / d;  // only used where d is not 0
  // An entry without components has no first value: rows that read one keep the decoded text.
  const bool hv = e.HasValue;

  auto name = [&](const char* key) { e.TagName = key; };
  // The first value must equal a row's code exactly. NotKnown writes the number text with " Not
  // Known", Fixed writes the given text, KeepDecoded leaves D as decoded.
  auto enumerate = [&](std::span<const Code> codes, Otherwise otherwise,
                       const char* fixed = nullptr) {
    if (!hv) return;
    for (const Code& c : codes) {
      if (v == c.code) {
        D = c.text;
        return;
      }
    }
    if (otherwise == Otherwise::NotKnown) D = NumberText(v) + " Not Known";
    if (otherwise == Otherwise::Fixed) D = fixed;
  };

  e.TagName.clear();
  // Each listed tag gets a fixed name and, where its value needs it, a display text; any other tag
  // gets a hexadecimal name and keeps its decoded text.
  switch (e.TagNo) {
    // Image and IFD0 tags.
    case 254:
      name("NewSubFileType");
      if (hv) {
        // Zero is the main image; any other value shows its number with a fixed description.
        D = v == 0 ? std::string("Main Image")
                   : NumberText(v) +
                         " - bit values indicate type of imagegenerally within a multi image file";
      }
      break;
    case 256: name("ImageWidth"); break;
    case 257: name("ImageLength"); break;
    case 258: name("BitsPerSample"); break;
    case 259: name("Compression"); enumerate(kCompression, Otherwise::NotKnown); break;
    case 262:
      name("PhotometricInterpretation");
      enumerate(kPhotometric, Otherwise::NotKnown);
      break;
    case 270: name("ImageDescription"); break;
    case 271: name("Constructeur"); break;
    case 272: name("Modele"); break;
    case 273: name("StripOffsets"); break;
    case 274: name("Orientation"); enumerate(kOrientation, Otherwise::KeepDecoded); break;
    case 277:
      name("SamplesPerPixel");
      enumerate(kSamplesPerPixel, Otherwise::KeepDecoded);
      break;
    case 278: name("RowsPerStrip"); break;
    case 279: name("StripByteCounts"); break;
    case 282:
    case 283:
      name(e.TagNo == 282 ? "XResolution" : "YResolution");
      // Rounded to a whole number, so 300/1 gives "300"; a zero denominator keeps the decoded
      // text.
      if (hv && d != 0) D = NumberText(Round(x, 0));
      break;
    case 284:
      name("PlanarConfiguration");
      enumerate(kPlanarConfiguration, Otherwise::NotKnown);
      break;
    case 296: name("ResolutionUnit"); enumerate(kResolutionUnit, Otherwise::NotKnown); break;
    case 305: name("Software"); break;
    case 306: name("DateTime"); D = Module1::ConvExifDate(D); break;
    case 315: name("Artist"); break;
    case 317: name("Predictor"); enumerate(kPredictor, Otherwise::NotKnown); break;
    case 318: name("WhitePoint"); break;
    case 319: name("PrimaryChromaticities"); break;
    case 529: name("YCbCrCoefficients"); break;
    case 531:
      name("YCbCrPositioning");
      enumerate(kYCbCrPositioning, Otherwise::KeepDecoded);
      break;
    case 532: name("ReferenceBlackWhite"); break;
    case 700:
      name("XMP");
      D = "See XMPMetadata property";
      // The raw bytes go to XMPMetadata; the entry shows only a pointer to that property.
      XMPMetadata = e.TagUndefined;
      break;
    case 33432: name("Copyright"); break;
    case 33434:
      name("ExposureTime");
      if (!hv) break;
      // A numerator of 1 shows the stored denominator as it is, so 1/250 reads "1/250sec"; any
      // other ratio is rounded to three places, 10/1 giving "10sec".
      if (d == 0) {
        D = "? " + D + "sec";
      } else if (v == 1) {
        D = "1/" + std::to_string(d) + "sec";
      } else {
        D = NumberText(Round(x, 3)) + "sec";
      }
      break;
    case 33437:
      name("FNumber");
      if (!hv) break;
      // 28/10 gives "F2.8"; a zero denominator keeps the decoded text after "? F".
      D = d == 0 ? "? F" + D : "F" + NumberText(Round(x, 2));
      break;
    case 33723: name("IPTC metadata"); break;
    case 34377: name("Photoshop Image Resource Blocks"); break;
    case 34665:
      name("ExifOffset");
      // Reads the Exif sub-directory the offset points to and returns the stream to where IFD0's
      // entries go on.
      WalkExifSubIFD(e);
      break;

    // Exif tags.
    case 34850:
      name("ExposureProgram");
      enumerate(kExposureProgram, Otherwise::Fixed, "Not Defined");
      break;
    case 34855:
      name("ISOSpeedRating");
      // 200 shows as "ISO200".
      if (hv) D = "ISO" + NumberText(v);
      break;
    case 36864: name("ExifVersion"); D = e.TagUndefined; break;
    case 36867: name("DateTimeOriginal"); D = Module1::ConvExifDate(D); break;
    case 36868: name("DateTimeDigitized"); D = Module1::ConvExifDate(D); break;
    case 37121:
      name("ComponentsConfiguration");
      D = ComponentsText(e.TagUndefined, e.TagComp);
      break;
    case 37122:
      name("CompressedBitsPerPixel");
      if (hv && d != 0) D = NumberText(x);
      break;
    case 37377:
      name("ShutterSpeedValue");
      if (!hv) break;
      // The APEX value x stands for 2^-x seconds: up to x = 1 it shows as seconds (x = 0 gives
      // "1sec", x = -1 "2sec"); above, as a fraction, x = 7 giving "1/128sec".
      if (d == 0) {
        D = "? " + D;
      } else if (x <= 1) {
        D = NumberText(Round(std::pow(2.0, -x), 1)) + "sec";
      } else {
        D = "1/" + NumberText(Round(std::pow(2.0, x), 1)) + "sec";
      }
      break;
    case 37378:
      name("ApertureValue");
      // The f-number is sqrt(2)^x: x = 4 gives "F4", x = 5 gives 5.6569, shown as "F5.66".
      if (hv) D = d == 0 ? "? " + D : "F" + NumberText(Round(std::pow(kApexAperture, x), 2));
      break;
    case 37379:
      name("BrightnessValue");
      if (!hv) break;
      // Only the numerator is tested against -1, whatever the denominator.
      if (v == -1) {
        D = "Unknown";
      } else {
        D = d == 0 ? "? " + D + "EV" : SignedEv(x);
      }
      break;
    case 37380:
      name("ExposureBiasValue");
      if (hv) D = d == 0 ? "? " + D + "EV" : SignedEv(x);
      break;
    case 37381:
      name("MaxApertureValue");
      if (hv) D = d == 0 ? "? F" + D : "F" + NumberText(Round(std::pow(kApexAperture, x), 2));
      break;
    case 37382:
      name("SubjectDistance");
      // Metres rounded to two places; a zero denominator appends "m" to the decoded text.
      if (hv) D = d == 0 ? D + "m" : NumberText(Round(x, 2)) + "m";
      break;
    case 37383:
      name("MeteringMode");
      enumerate(kMeteringMode, Otherwise::Fixed, "Unknown");
      break;
    case 37384:
      name("LightSource");
      enumerate(kLightSource, Otherwise::Fixed, "other light source");
      break;
    case 37385:
      name("Flash");
      // FlashText reads the bits of the first value.
      if (hv) D = FlashText(v);
      break;
    case 37386:
      name("FocalLength");
      if (hv) D = d == 0 ? D + "mm" : NumberText(Round(x, 2)) + "mm";
      break;
    case 37500: name("MakerNote"); break;
    case 37510: name("UserComment"); break;
    case 37520: name("SubsecTime"); break;
    case 37521: name("SubSecTimeOriginal"); break;
    case 37522: name("SubsecTimeDigitized"); break;
    case 40091: name("Title"); break;
    case 40092: name("Comments"); break;
    case 40093: name("Author"); break;
    case 40094: name("Keywords"); break;
    case 40095: name("Subject"); break;
    case 40960: name("FlashPixVersion"); D = e.TagUndefined; break;
    case 40961:
      name("ColorSpace");
      // Both -1 and 65535 read "Uncalibrated", so the all-ones 16-bit value matches whether it was
      // decoded signed or unsigned; anything but these and 1 reads "Unknown".
      if (hv) D = v == 1 ? "sRGB" : (v == -1 || v == 65535) ? "Uncalibrated" : "Unknown";
      break;
    case 40962: name("ExifImageWidth"); break;
    case 40963: name("ExifImageHeight"); break;
    case 40964: name("RelatedSoundFile"); break;
    // The interoperability directory is not walked; this text alone marks it.
    case 40965: name("ExifInteroperability"); D = "===== IFD Not Interpreted ====="; break;
    case 41486:
    case 41487:
      name(e.TagNo == 41486 ? "FocalPlaneXResolution" : "FocalPlaneYResolution");
      if (hv && d != 0) D = NumberText(Round(x, 0));
      break;
    case 41488:
      name("FocalPlaneResolutionUnit");
      enumerate(kResolutionUnit, Otherwise::NotKnown);
      break;
    case 41493: name("ExposureIndex"); break;
    case 41495: name("SensingMethod"); enumerate(kSensingMethod, Otherwise::NotKnown); break;
    case 41728:
      name("FileSource");
      // The source matches either by number or by its decoded text; anything else keeps the
      // decoded text with " Not Known" added.
      if (hv) D = (v == 3 || D == "&h03") ? std::string("Digital Still Camera") : D + " Not Known";
      break;
    case 41729:
      name("SceneType");
      if (hv) D = (v == 1 || D == "&h01") ? std::string("Directly Photographed") : D + " Not Known";
      break;
    case 41730: name("CFAPattern"); break;
    case 41985: name("CustomRendered"); enumerate(kCustomRendered, Otherwise::NotKnown); break;
    case 41986: name("ExposureMode"); enumerate(kExposureMode, Otherwise::NotKnown); break;
    case 41987: name("WhiteBalance"); enumerate(kWhiteBalance, Otherwise::NotKnown); break;
    case 41988:
      name("DigitalZoomRatio");
      if (!hv) break;
      // With a zero denominator the ratio has no value: the decoded text says more than "inf".
      if (v == 0) {
        // A numerator of 0 means no digital zoom, whatever the denominator.
        D = "Digital Zoom Not Used";
      } else if (d != 0) {
        D = NumberText(Round(x, 2));
      }
      break;
    case 41989: name("FocalLength35mmFilm"); break;
    case 41990:
      name("SceneCaptureType");
      enumerate(kSceneCaptureType, Otherwise::NotKnown);
      break;
    case 41991: name("GainControl"); enumerate(kGainControl, Otherwise::NotKnown); break;
    case 41992: name("Contrast"); enumerate(kContrastOrSharpness, Otherwise::NotKnown); break;
    case 41993: name("Saturation"); enumerate(kSaturation, Otherwise::NotKnown); break;
    case 41994: name("Sharpness"); enumerate(kContrastOrSharpness, Otherwise::NotKnown); break;
    case 41996:
      name("SubjectDistanceRange");
      enumerate(kSubjectDistanceRange, Otherwise::NotKnown);
      break;
    case 50341: name("PrintIM"); break;
    default: e.TagName = UnknownKey(e.TagNo); break;
  }
}

void ExifInfo::WalkExifSubIFD(TagEntry& e) {
  // Without a value there is no offset to follow.
  if (!e.HasValue) return;
  metadata::ByteReader& in = *Instream;
  // Saved so the walk through IFD0 continues after this entry once the sub-directory has been
  // read.
  const std::uint64_t resume = in.Position();
  // An offset that is no 32-bit number leads past the end of the file: no entries.
  const double offset = e.TagValue0;
  // The offset counts from ExifBase; a negative, NaN or too large value fails the tests and points
  // at the file's size.
  const std::uint64_t target = offset >= 0 && offset <= 4294967295.0
                                   ? ExifBase + static_cast<std::uint64_t>(offset)
                                   : in.Size();
  // Keyed on the target: an offset leading back to a directory already walked, or nesting past the
  // limit, returns here before the stream moves.
  WalkGuard walk(*this, WalkKind::Ifd, target);
  if (!walk) return;
  in.SetPosition(target);
  // The lines up to DecreaseDebugLevel belong to the SubIFD level; the two calls stay paired on
  // the one path between them.
  IncreaseDebugLevel("SubIFD");
  Trail("---------- Exif SubIFD : starts at byte ", in.Position());
  // The directory starts with a 16-bit entry count; ProcessEntries then reads that many entries
  // from here.
  const std::uint16_t count = in.ReadU16();
  Trail("---------- Exif SubIFD ", count, " entries : start at byte ", in.Position());
  Trail("TagNo(hex) # [Name] # Type * NoOf # Numerator(0) Denominator(0) # FormattedString");
  ProcessEntries(count);
  // Position minus one is the last byte read; the signed cast keeps the subtraction from wrapping.
  Trail("---------- Exif SubIFD : ends at byte ", static_cast<std::int64_t>(in.Position()) - 1);
  DecreaseDebugLevel();
  Trail("---------- Continuing with entries for IFD0");
  // Restored last, so IFD0 continues where it left off whatever the sub-directory read.
  in.SetPosition(resume);
}
