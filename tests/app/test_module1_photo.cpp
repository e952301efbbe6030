/*
 * Pins down the 9223-byte image of a photo record. StringValue(true) writes it little-endian and
 * StringValue(false) big-endian, and SetStringValue reads either back. The tests fix each field's
 * offset and width, its byte encoding, how booleans and text widths behave, and the fact that
 * records are copied as values. fields() fills one field at a time in an otherwise zero record;
 * the first and last non-zero bytes of the image then show exactly where that field lies.
 */
#include "app/Module1Photo.h"

#include "framework/core/Errors.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

using Module1::photo;

namespace {

// Turns bytes into upper-case hex pairs separated by blanks; for example, bytes 0x64 0x00 give "64
// 00".
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One field of the record: where its bytes lie in the image and how to fill it so that its
// first and last bytes are both non-zero.
struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::function<void(photo&)> fill;
};

// Every byte is non-zero, so the whole 4-byte width of an integer field shows up in the image.
constexpr std::int32_t kInt = 0x01020304;
// The low byte is 0x01 and the high byte 0x3F, so both ends of an 8-byte field are non-zero
// whatever the byte order.
const double kDouble = std::bit_cast<double>(std::uint64_t{0x3FF0000000000001});

std::vector<Field> fields() {
  // Fills a text member, reached through a pointer to member, with n 'x' characters, its full
  // width.
  auto text = [](auto member, std::size_t n) {
    return [member, n](photo& p) { (p.*member).Set(std::string(n, 'x')); };
  };
  std::vector<Field> f = {
      {"shellpath", 0, 1000, text(&photo::shellpath, 1000)},
      {"angle", 1000, 8, [](photo& p) { p.angle = kDouble; }},
      {"duration", 1008, 4, [](photo& p) { p.duration = kInt; }},
      {"transition", 1012, 4, [](photo& p) { p.transition = kInt; }},
      {"duration_transition", 1016, 4, [](photo& p) { p.duration_transition = kInt; }},
      {"filename", 1020, 1000, text(&photo::filename, 1000)},
      {"width", 2020, 4, [](photo& p) { p.width = kInt; }},
      {"height", 2024, 4, [](photo& p) { p.height = kInt; }},
      {"depth", 2028, 4, [](photo& p) { p.depth = kInt; }},
      {"background", 2032, 4, [](photo& p) { p.background = 0x01FF8001; }},
      {"type", 2036, 100, text(&photo::type, 100)},
      {"creationdate", 2136, 100, text(&photo::creationdate, 100)},
      {"flip_horizontal", 2236, 1, [](photo& p) { p.flip_horizontal = true; }},
      {"flip_vertical", 2237, 1, [](photo& p) { p.flip_vertical = true; }},
      {"greyscale", 2238, 1, [](photo& p) { p.greyscale = true; }},
      {"invert", 2239, 1, [](photo& p) { p.invert = true; }},
      {"frame", 2240, 1, [](photo& p) { p.frame = true; }},
      {"framecolor", 2241, 4, [](photo& p) { p.framecolor = 0x01FF8001; }},
      {"frameThickness", 2245, 4, [](photo& p) { p.frameThickness = kInt; }},
      {"destination", 7749, 1000, text(&photo::destination, 1000)},
      {"exposition", 8749, 4, [](photo& p) { p.exposition = kInt; }},
      {"brillance", 8753, 4, [](photo& p) { p.brillance = kInt; }},
      {"contraste", 8757, 4, [](photo& p) { p.contraste = kInt; }},
      {"slidekind", 8761, 2, [](photo& p) { p.slidekind = 0x0102; }},
      {"evenement", 8763, 200, text(&photo::evenement, 200)},
      {"lieu", 8963, 200, text(&photo::lieu, 200)},
      {"sortdate", 9163, 20, text(&photo::sortdate, 20)},
      {"cropleft", 9183, 8, [](photo& p) { p.cropleft = kDouble; }},
      {"croptop", 9191, 8, [](photo& p) { p.croptop = kDouble; }},
      {"cropbottom", 9199, 8, [](photo& p) { p.cropbottom = kDouble; }},
      {"cropright", 9207, 8, [](photo& p) { p.cropright = kDouble; }},
      {"resize", 9215, 8, [](photo& p) { p.resize = kDouble; }},
  };
  // The eleven title slots take 500 bytes each from 2249. Slot 10 starts at 7249 and ends at 7749,
  // where destination begins.
  for (int i = 0; i <= 10; ++i)
    f.push_back({"text", 2249 + 500 * static_cast<std::size_t>(i), 500,
                 [i](photo& p) { p.text.Set(i, std::string(500, 'x')); }});
  return f;
}

TEST(PhotoRecord, EveryFieldLiesAtItsOffsetWithItsWidth) {
  for (const Field& f : fields()) {
    photo p;
    f.fill(p);
    const std::string image = p.StringValue(true);
    // 9223 is where resize, the last field, ends: 9215 + 8.
    ASSERT_EQ(image.size(), 9223u);
    const std::size_t first = image.find_first_not_of('\0');
    const std::size_t last = image.find_last_not_of('\0');
    EXPECT_EQ(first, f.offset) << f.name;
    EXPECT_EQ(last + 1, f.offset + f.size) << f.name;
  }
}

// 100 is 0x64, and the double 100.0 ends in bytes 59 40. The colour is stored blue first, and -1
// fills all four bytes with FF.
TEST(PhotoRecord, ByteValuesOfTheLittleEndianImage) {
  photo p;
  p.duration = 100;
  p.resize = 100.0;
  p.slidekind = 1;
  p.background = fw::RGB(255, 128, 0);
  p.transition = -1;
  p.flip_vertical = true;
  const std::string image = p.StringValue(true);
  EXPECT_EQ(hex(image.substr(1008, 4)), "64 00 00 00");
  EXPECT_EQ(hex(image.substr(9215, 8)), "00 00 00 00 00 00 59 40");
  EXPECT_EQ(hex(image.substr(8761, 2)), "01 00");
  EXPECT_EQ(hex(image.substr(2032, 4)), "00 80 FF 00") << "blue, green, red, high byte";
  EXPECT_EQ(hex(image.substr(1012, 4)), "FF FF FF FF");
  EXPECT_EQ(hex(image.substr(2237, 1)), "01");

  // The big-endian image reverses the bytes of each number, so the colour reads 00 FF 80 00.
  const std::string big = p.StringValue(false);
  EXPECT_EQ(hex(big.substr(1008, 4)), "00 00 00 64");
  EXPECT_EQ(hex(big.substr(9215, 8)), "40 59 00 00 00 00 00 00");
  EXPECT_EQ(hex(big.substr(2032, 4)), "00 FF 80 00");
  photo q;
  q.SetStringValue(false, big);
  EXPECT_EQ(q, p) << "the big-endian image reads back too";
}

TEST(PhotoRecord, NewRecordIsAllZero) {
  const photo p;
  EXPECT_EQ(p.StringValue(true), std::string(9223, '\0'));
  photo q;
  q.filename.Set("something");
  // Reading an all-zero image clears fields that were set before, such as filename.
  q.SetStringValue(true, std::string(9223, '\0'));
  EXPECT_EQ(q.filename.Get(), "");
  EXPECT_EQ(q.text.Get(10), "");
  EXPECT_EQ(q.duration, 0);
  EXPECT_FALSE(q.frame);
}

// A record with every kind of field set, including multi-byte UTF-8 text, a "^"-separated title in
// slot 0 and the last slot, 10.
photo populated() {
  photo p;
  p.shellpath.Set("/home/u/Photos/été 2009/IMG_0001.JPG");
  p.angle = 270;
  p.duration = 100;
  p.transition = 12;
  p.duration_transition = 30;
  p.filename.Set("IMG_0001.JPG");
  p.width = 4000;
  p.height = 3000;
  p.depth = 32;
  p.background = fw::RGB(10, 20, 30);
  p.type.Set("image/jpeg");
  p.creationdate.Set("05/03/2009 14:07");
  p.flip_horizontal = true;
  p.invert = true;
  p.framecolor = fw::RGB(255, 255, 255);
  p.frameThickness = 10;
  p.text.Set(0, "^Arial^10^50^50^255^255^255^255^0^0^0");
  p.text.Set(10, "last ^ slot");
  p.exposition = 12;
  p.brillance = 130;
  p.contraste = 255;
  p.slidekind = 0;
  p.evenement.Set("Noël");
  p.lieu.Set("Genève");
  p.sortdate.Set("20090305140709");
  p.cropleft = 1;
  p.croptop = 2;
  p.cropbottom = 3;
  p.cropright = 4;
  p.resize = 150.5;
  return p;
}

TEST(PhotoRecord, ImageRoundTripGivesAnEqualRecord) {
  const photo p = populated();
  const std::string image = p.StringValue(true);
  photo q;
  q.SetStringValue(true, image);
  // The round trip is byte for byte, not just equal field by field.
  EXPECT_EQ(q.StringValue(true), image);
  EXPECT_EQ(q.shellpath.Get(), "/home/u/Photos/été 2009/IMG_0001.JPG");
  EXPECT_EQ(q.text.Get(10), "last ^ slot");
  EXPECT_EQ(q.lieu.Get(), "Genève");
  EXPECT_EQ(q.croptop, 2);
  EXPECT_EQ(q.cropbottom, 3);
  EXPECT_EQ(q.resize, 150.5);
  EXPECT_EQ(q.background, fw::RGB(10, 20, 30));
  EXPECT_TRUE(q.flip_horizontal);
  EXPECT_FALSE(q.flip_vertical);
}

TEST(PhotoRecord, ImagesOfOtherLengths) {
  const photo p = populated();
  std::string image = p.StringValue(true);
  photo longer;
  // Bytes past 9223 are ignored.
  longer.SetStringValue(true, image + "extra bytes");
  EXPECT_EQ(longer, p) << "only the first 9223 bytes are taken";
  photo shorter = populated();
  // The first 1012 bytes hold shellpath, angle and duration; every field after them reads as zero.
  shorter.SetStringValue(true, image.substr(0, 1012));
  EXPECT_EQ(shorter.duration, 100);
  EXPECT_EQ(shorter.transition, 0) << "the rest of the record is zero";
  EXPECT_EQ(shorter.filename.Get(), "");
  EXPECT_EQ(shorter.resize, 0);
}

// A boolean byte is true when its lowest bit is set: 2 reads false, while 3 and 0xFF read true.
TEST(PhotoRecord, BooleanByteCountsByItsLowestBit) {
  std::string image(9223, '\0');
  image[2236] = 2;
  image[2237] = 3;
  image[2240] = static_cast<char>(0xFF);
  photo p;
  p.SetStringValue(true, image);
  EXPECT_FALSE(p.flip_horizontal);
  EXPECT_TRUE(p.flip_vertical);
  EXPECT_TRUE(p.frame);
  EXPECT_EQ(p.StringValue(true)[2237], '\1') << "written back as 1";
}

TEST(PhotoRecord, TextFieldsCutOnACharacterBoundaryAndZeroFill) {
  photo p;
  p.sortdate.Set(std::string(20, '9'));
  p.cropleft = 42;
  EXPECT_EQ(p.sortdate.Get(), std::string(20, '9')) << "a text of exactly the width fits whole";
  EXPECT_EQ(p.cropleft, 42) << "the next field is untouched";

  // A text longer than its width is cut to the width; here 25 characters become 20.
  p.sortdate.Set(std::string(25, '7'));
  EXPECT_EQ(p.sortdate.Get(), std::string(20, '7'));

  // 19 ASCII bytes then "é" (2 bytes): the character does not fit and is left out whole.
  p.sortdate.Set(std::string(19, 'a') + "é");
  EXPECT_EQ(p.sortdate.Get(), std::string(19, 'a'));
  // The byte where "é" would have started stays zero.
  EXPECT_EQ(p.StringValue(true)[9163 + 19], '\0');

  p.evenement.Set(std::string(150, 'L'));
  p.evenement.Set("court");
  EXPECT_EQ(p.evenement.Get(), "court") << "a shorter text reads back shorter";
  const std::string image = p.StringValue(true);
  // Setting a shorter text zero-fills the rest of the width, here the 195 bytes after "court".
  EXPECT_EQ(image.substr(8763 + 5, 195), std::string(195, '\0'));

  photo path;
  // 998 bytes plus the 3 bytes of "€" make 1001, over the width of 1000, so the whole character is
  // dropped.
  path.shellpath.Set(std::string(998, 'p') + "€");
  EXPECT_EQ(path.shellpath.Get(), std::string(998, 'p')) << "never half a character";
}

TEST(PhotoRecord, BytesAfterAZeroAreKeptAndShortTextsTakeLittleMemory) {
  // A field read from an image keeps every byte, those after its first zero too: they read
  // back as nothing but are written out again as they came.
  std::string image = populated().StringValue(true);
  // The replace writes "Lyon", a zero and "oldx", 9 bytes that fit inside evenement's 200.
  image.replace(8763, 9, std::string("Lyon\0old", 8) + "x");  // evenement: "Lyon", 0, "oldx"
  image[8763 + 199] = 'z';                                     // and its very last byte
  photo p;
  p.SetStringValue(true, image);
  EXPECT_EQ(p.evenement.Get(), "Lyon");
  EXPECT_EQ(p.StringValue(true), image);
  photo q = p;
  EXPECT_EQ(q, p);
  // Setting a text drops whatever followed its first zero, so equality with the original image is
  // lost.
  q.evenement.Set(std::string("Lyon\0", 5));
  EXPECT_EQ(q.evenement.Get(), "Lyon");
  EXPECT_NE(q, p) << "the bytes after the zero are gone once the field is set";
  EXPECT_EQ(q.StringValue(true).substr(8763, 200), "Lyon" + std::string(196, '\0'));

  // A record's texts are as wide as ever in its image, but a record of a photo list holds
  // only what its texts say: thousands of rows must not take 9 KB each.
  EXPECT_LT(sizeof(photo), std::size_t{2048});
}

TEST(PhotoRecord, SlotOutsideTheTitleRangeIsAnErrorThatChangesNothing) {
  photo p = populated();
  const std::string before = p.StringValue(true);
  // Slots outside 0 to 10 throw, and that includes INT32_MIN.
  for (std::int32_t slot : {-1, 11, 1000, INT32_MIN}) {
    EXPECT_THROW(p.text.Get(slot), fw::OutOfBoundsException) << slot;
    EXPECT_THROW(p.text.Set(slot, "x"), fw::OutOfBoundsException) << slot;
  }
  EXPECT_EQ(p.StringValue(true), before);
  p.text.Set(10, "ten");
  EXPECT_EQ(p.text.Get(10), "ten");
  // Slot 10 starts at 2249 + 500 * 10 = 7249.
  EXPECT_EQ(p.StringValue(true).substr(7249, 3), "ten");
}

// Changing a copy leaves the source record as it was.
TEST(PhotoRecord, RecordsAreValues) {
  photo a = populated();
  photo b = a;
  b.text.Set(0, "changed");
  b.duration = 5;
  EXPECT_EQ(a.text.Get(0), "^Arial^10^50^50^255^255^255^255^0^0^0");
  EXPECT_EQ(a.duration, 100);
  EXPECT_NE(a, b);
}

}  // namespace
