// Writes the seed files of the metadata fuzzer: small JPEG, TIFF and PSD files with every kind of
// block the reader knows, and picture files that cost a picture decoder dearly (a JPEG of
// thousands of scans, a PNG of compressed text).

#include <fstream>
#include <iostream>
#include <string>

#include "framework/HostilePictures.h"
#include "metadata/MetadataFixtures.h"

using namespace fixtures;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_metadata_seeds <folder>\n";
    return 2;
  }
  const std::string folder = argv[1];
  int n = 0;
  auto write = [&](const Bytes& b) {
    std::ofstream out(folder + "/seed" + std::to_string(n++), std::ios::binary);
    out.write(b.data(), std::streamsize(b.size()));
  };

  for (bool little : {true, false}) {
    Tiff t(little);
    auto& e = t.e;
    t.Add(e.Ascii(0x010F, "Acme"))
        .Add(e.Short(0x0112, {6}))
        .Add(e.Rational(0x011A, {{72, 1}}))
        .Add(e.Ascii(0x0132, "2009:06:14 15:30:00"))
        .Add(e.Undefined(700, "<x:xmpmeta/>"))
        .Add(e.Undefined(33723, Dataset(2, 25, "a") + Dataset(2, 25, "b")))
        .Add(e.Undefined(34377, Resource(0x0404, Dataset(2, 90, "c"))))
        .Add(e.SubIfdPointer());
    t.Sub(e.Rational(0x829A, {{1, 250}}))
        .Sub(e.SRational(0x9204, {{-2, 3}}))
        .Sub(e.Short(0x9209, {95}))
        .Sub(e.Undefined(0x9101, Bytes("\x01\x02\x03\x00", 4)))
        .Sub(e.SLong(0xC000, {-5, 7}))
        .Sub(e.Float(0xC001, {1.5f}))
        .Sub(e.Double(0xC002, {0.25}))
        .Sub(e.SelfPointer());
    const Bytes tiff = t.Build();
    write(tiff);
    write(Jpeg({App1Exif(tiff)}, 16));
    write(Psd(Resource(0x0404, Dataset(2, 120, "caption") + Bytes("\x1C\x00\x00\x00\x00", 5) +
                                   Dataset(2, 25, "k")) +
              Resource(0x0422, tiff) + Resource(0x0424, "<x/>", "n")));
  }
  write(CameraJpeg(32, true));
  write(Jpeg({App1Xmp("http://ns.adobe.com/xap/1.0/", "<x:xmpmeta/>"),
              App13(Resource(0x0404, Dataset(2, 0, BE16(4)) + Dataset(2, 25, "k"))),
              Segment(0xFFE1, "")},
             8));
  write(hostile::ManyScansJpeg(64, 64, 0x3366CC, 2000));
  write(hostile::TextBombPng(16, 16, 0x3366CC, 40, 1 << 20));
  std::cout << n << " seeds written to " << folder << "\n";
  return 0;
}
