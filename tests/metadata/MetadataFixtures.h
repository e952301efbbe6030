#pragma once

// Builds picture files byte by byte for the metadata reader's tests and benchmark: TIFF blocks
// with typed entries and an Exif SubIFD in either byte order, JPEG segments, Photoshop resources,
// IPTC datasets and PSD headers.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fixtures {

using Bytes = std::string;

inline Bytes BE16(std::uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
inline Bytes BE32(std::uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// Numbers in the byte order of one TIFF block.
struct Order {
  bool little;
  Bytes U8(std::uint8_t v) const { return Bytes(1, char(v)); }
  Bytes U16(std::uint16_t v) const {
    Bytes b = BE16(v);
    return little ? Bytes(b.rbegin(), b.rend()) : b;
  }
  Bytes U32(std::uint32_t v) const {
    Bytes b = BE32(v);
    return little ? Bytes(b.rbegin(), b.rend()) : b;
  }
  Bytes F32(float f) const {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32(u);
  }
  Bytes F64(double d) const {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    const Bytes hi = U32(std::uint32_t(u >> 32)), lo = U32(std::uint32_t(u));
    return little ? lo + hi : hi + lo;
  }
};

// One directory entry. `data` is the value as it is stored (already in the block's byte order);
// it goes into the value field when it takes 4 bytes or fewer and elsewhere in the block if not.
// `field` replaces the value field as written (for offsets that point anywhere).
struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes data;
  std::optional<std::uint32_t> field;
  bool subIfdPointer = false;  // value = offset of the SubIFD
  bool selfPointer = false;    // value = offset of the directory holding the entry
};

// Builders of typed entries for a given byte order.
struct Entries {
  Order o;
  Entry Byte(std::uint16_t tag, std::initializer_list<std::uint8_t> v) const {
    Entry e{tag, 1, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U8(x);
    return e;
  }
  Entry Ascii(std::uint16_t tag, const Bytes& text) const {
    return {tag, 2, std::uint32_t(text.size() + 1), text + Bytes(1, '\0'), {}, false, false};
  }
  Entry Short(std::uint16_t tag, std::initializer_list<std::uint16_t> v) const {
    Entry e{tag, 3, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U16(x);
    return e;
  }
  Entry Long(std::uint16_t tag, std::initializer_list<std::uint32_t> v) const {
    Entry e{tag, 4, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U32(x);
    return e;
  }
  Entry Rational(std::uint16_t tag,
                 std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> v) const {
    Entry e{tag, 5, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto [n, d] : v) e.data += o.U32(n) + o.U32(d);
    return e;
  }
  Entry SByte(std::uint16_t tag, std::initializer_list<std::int8_t> v) const {
    Entry e{tag, 6, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U8(std::uint8_t(x));
    return e;
  }
  Entry Undefined(std::uint16_t tag, const Bytes& bytes) const {
    return {tag, 7, std::uint32_t(bytes.size()), bytes, {}, false, false};
  }
  Entry SShort(std::uint16_t tag, std::initializer_list<std::int16_t> v) const {
    Entry e{tag, 8, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U16(std::uint16_t(x));
    return e;
  }
  Entry SLong(std::uint16_t tag, std::initializer_list<std::int32_t> v) const {
    Entry e{tag, 9, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.U32(std::uint32_t(x));
    return e;
  }
  Entry SRational(std::uint16_t tag,
                  std::initializer_list<std::pair<std::int32_t, std::int32_t>> v) const {
    Entry e{tag, 10, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto [n, d] : v) e.data += o.U32(std::uint32_t(n)) + o.U32(std::uint32_t(d));
    return e;
  }
  Entry Float(std::uint16_t tag, std::initializer_list<float> v) const {
    Entry e{tag, 11, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.F32(x);
    return e;
  }
  Entry Double(std::uint16_t tag, std::initializer_list<double> v) const {
    Entry e{tag, 12, std::uint32_t(v.size()), {}, {}, false, false};
    for (auto x : v) e.data += o.F64(x);
    return e;
  }
  // Any type and count with the value field written as given.
  Entry Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
            std::uint32_t field) const {
    return {tag, type, count, {}, field, false, false};
  }
  Entry SubIfdPointer() const { return {0x8769, 4, 1, {}, {}, true, false}; }
  Entry SelfPointer(std::uint16_t tag = 0x8769) const { return {tag, 4, 1, {}, {}, false, true}; }
};

// A TIFF block: header, IFD0 with its values, then the Exif SubIFD (when it has entries or a
// pointer names it) with its values. Offsets count from the header.
class Tiff {
 public:
  explicit Tiff(bool little) : o{little}, e{o} {}
  Order o;
  Entries e;
  std::vector<Entry> ifd0;
  std::vector<Entry> subIfd;
  std::uint32_t ifd1Link = 0;

  Tiff& Add(Entry entry) {
    ifd0.push_back(std::move(entry));
    return *this;
  }
  Tiff& Sub(Entry entry) {
    subIfd.push_back(std::move(entry));
    return *this;
  }

  Bytes Build() const {
    Bytes out = (o.little ? Bytes("II") : Bytes("MM")) + o.U16(42) + o.U32(8);
    const std::uint32_t ifd0At = 8;
    const std::uint32_t ifd0Values = ifd0At + DirSize(ifd0);
    const std::uint32_t subAt = ifd0Values + ValuesSize(ifd0);
    out += Directory(ifd0, ifd0At, subAt, ifd1Link);
    out += Directory(subIfd, subAt, subAt, 0);
    return out;
  }

  std::uint32_t SubIfdOffset() const { return 8 + DirSize(ifd0) + ValuesSize(ifd0); }

 private:
  static std::uint32_t DirSize(const std::vector<Entry>& d) {
    return 2 + 12 * std::uint32_t(d.size()) + 4;
  }
  static std::uint32_t ValuesSize(const std::vector<Entry>& d) {
    std::uint32_t n = 0;
    for (const auto& en : d) {
      if (!en.field && en.data.size() > 4) n += std::uint32_t(en.data.size() + (en.data.size() & 1));
    }
    return n;
  }
  Bytes Directory(const std::vector<Entry>& d, std::uint32_t at, std::uint32_t subAt,
                  std::uint32_t link) const {
    Bytes dir = o.U16(std::uint16_t(d.size()));
    Bytes values;
    const std::uint32_t valuesAt = at + DirSize(d);
    for (const auto& en : d) {
      dir += o.U16(en.tag) + o.U16(en.type) + o.U32(en.count);
      if (en.subIfdPointer) {
        dir += o.U32(subAt);
      } else if (en.selfPointer) {
        dir += o.U32(at);
      } else if (en.field) {
        dir += o.U32(*en.field);
      } else if (en.data.size() <= 4) {
        dir += en.data + Bytes(4 - en.data.size(), '\0');
      } else {
        dir += o.U32(valuesAt + std::uint32_t(values.size()));
        values += en.data;
        if (en.data.size() & 1) values += '\0';
      }
    }
    dir += o.U32(link);
    return dir + values;
  }
};

// JPEG segments.
inline Bytes Segment(std::uint16_t marker, const Bytes& content) {
  return BE16(marker) + BE16(std::uint16_t(content.size() + 2)) + content;
}
inline Bytes App1Exif(const Bytes& tiff) { return Segment(0xFFE1, Bytes("Exif\0\0", 6) + tiff); }
inline Bytes App1Xmp(const Bytes& ns, const Bytes& packet) {
  return Segment(0xFFE1, ns + Bytes(1, '\0') + packet);
}
inline Bytes App13(const Bytes& resources) {
  return Segment(0xFFED, Bytes("Photoshop 3.0\0", 14) + resources);
}
// Start of image, the segments, a start of scan and `imageBytes` bytes of entropy-coded data.
inline Bytes Jpeg(const std::vector<Bytes>& segments, std::size_t imageBytes = 64) {
  Bytes out("\xFF\xD8", 2);
  for (const auto& s : segments) out += s;
  out += Segment(0xFFDA, Bytes("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < imageBytes; ++i) out += char(rng() & 0xFF);
  return out + Bytes("\xFF\xD9", 2);
}

// A Photoshop image resource block.
inline Bytes Resource(std::uint16_t id, const Bytes& data, const Bytes& name = "") {
  Bytes out = "8BIM" + BE16(id) + Bytes(1, char(name.size())) + name;
  if (name.size() % 2 == 0) out += '\0';
  out += BE32(std::uint32_t(data.size())) + data;
  if (data.size() & 1) out += '\0';
  return out;
}

// An IPTC dataset.
inline Bytes Dataset(std::uint8_t record, std::uint8_t number, const Bytes& value) {
  return Bytes{char(0x1C), char(record), char(number)} + BE16(std::uint16_t(value.size())) +
         value;
}

// A PSD file: header, colour-mode data and image resources (the image data is left out).
inline Bytes Psd(const Bytes& resources, const Bytes& colourMode = "") {
  Bytes out = "8BPS" + BE16(1) + Bytes(6, '\0') + BE16(3) + BE32(10) + BE32(10) + BE16(8) +
              BE16(3);
  return out + BE32(std::uint32_t(colourMode.size())) + colourMode +
         BE32(std::uint32_t(resources.size())) + resources;
}

inline Bytes Xmp(std::size_t size) {
  Bytes s = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>";
  while (s.size() + 30 < size) s += "<rdf:li>keyword</rdf:li>";
  return s + "</x:xmpmeta><?xpacket end='w'?>";
}

// A photo as a camera writes it: IFD0 with maker, model, orientation, resolution and dates, an
// Exif SubIFD with exposure settings and a maker note, a link to the thumbnail directory, IPTC
// keywords and caption, and an XMP packet. `imageBytes` sets the size of the picture data.
inline Bytes CameraJpeg(std::size_t imageBytes, bool little = true) {
  Tiff t(little);
  auto& e = t.e;
  t.Add(e.Ascii(0x010F, "Canon"))
      .Add(e.Ascii(0x0110, "Canon EOS 5D Mark II"))
      .Add(e.Short(0x0112, {6}))
      .Add(e.Rational(0x011A, {{72, 1}}))
      .Add(e.Rational(0x011B, {{72, 1}}))
      .Add(e.Short(0x0128, {2}))
      .Add(e.Ascii(0x0131, "Digital Photo Professional"))
      .Add(e.Ascii(0x0132, "2009:06:14 15:30:00"))
      .Add(e.Ascii(0x013B, "Jean Dupont"))
      .Add(e.Short(0x0213, {2}))
      .Add(e.Ascii(0x8298, "(c) Jean Dupont"))
      .Add(e.SubIfdPointer());
  Bytes maker;
  for (int i = 0; i < 2048; ++i) maker += char((i * 37) & 0xFF);
  t.Sub(e.Rational(0x829A, {{1, 250}}))
      .Sub(e.Rational(0x829D, {{28, 10}}))
      .Sub(e.Short(0x8822, {3}))
      .Sub(e.Short(0x8827, {400}))
      .Sub(e.Undefined(0x9000, "0221"))
      .Sub(e.Ascii(0x9003, "2009:06:14 15:30:00"))
      .Sub(e.Ascii(0x9004, "2009:06:14 15:30:00"))
      .Sub(e.Undefined(0x9101, Bytes("\x01\x02\x03\x00", 4)))
      .Sub(e.SRational(0x9201, {{8, 1}}))
      .Sub(e.Rational(0x9202, {{3, 1}}))
      .Sub(e.SRational(0x9204, {{-1, 3}}))
      .Sub(e.Rational(0x9205, {{3, 1}}))
      .Sub(e.Short(0x9207, {5}))
      .Sub(e.Short(0x9209, {16}))
      .Sub(e.Rational(0x920A, {{50, 1}}))
      .Sub(e.Undefined(0x927C, maker))
      .Sub(e.Undefined(0x9286, Bytes(264, '\0')))
      .Sub(e.Ascii(0x9290, "00"))
      .Sub(e.Ascii(0x9291, "00"))
      .Sub(e.Ascii(0x9292, "00"))
      .Sub(e.Undefined(0xA000, "0100"))
      .Sub(e.Short(0xA001, {1}))
      .Sub(e.Long(0xA002, {5616}))
      .Sub(e.Long(0xA003, {3744}))
      .Sub(e.Rational(0xA20E, {{5616000, 1459}}))
      .Sub(e.Rational(0xA20F, {{3744000, 958}}))
      .Sub(e.Short(0xA210, {2}))
      .Sub(e.Short(0xA401, {0}))
      .Sub(e.Short(0xA402, {0}))
      .Sub(e.Short(0xA403, {0}))
      .Sub(e.Short(0xA406, {0}));
  t.ifd1Link = 0x4000;
  Bytes tiff = t.Build();
  tiff += Bytes(8000, '\x55');  // the thumbnail, which is not read
  const Bytes iptc = Dataset(2, 0, BE16(4)) + Dataset(2, 25, "vacances") +
                     Dataset(2, 25, "plage") + Dataset(2, 25, "famille") +
                     Dataset(2, 120, "Au bord de la mer") + Dataset(2, 90, "Biarritz") +
                     Dataset(2, 101, "France") + Dataset(2, 80, "Jean Dupont");
  const Bytes jfif = Segment(0xFFE0, Bytes("JFIF\0\x01\x02\x00\x00\x01\x00\x01\x00\x00", 14));
  const Bytes dqt = Segment(0xFFDB, Bytes(65, '\x10'));
  const Bytes sof = Segment(0xFFC0, Bytes("\x08\x0E\xA0\x15\xF0\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 15));
  return Jpeg({jfif, App1Exif(tiff), App1Xmp("http://ns.adobe.com/xap/1.0/", Xmp(4000)),
               App13(Resource(0x0404, iptc)), dqt, sof},
              imageBytes);
}

// A file written for a test and removed afterwards.
class TempFile {
 public:
  explicit TempFile(const Bytes& content, const std::string& suffix = ".jpg") {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("maravel-metadata-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
             suffix);
    Write(content);
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Write(const Bytes& content) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace fixtures
