// Small picture files that cost a careless reader far more than their size: a PNG whose text
// chunks inflate to a megabyte each, a JPEG of thousands of scans. Made in memory by zlib and
// libjpeg alone (no gtest), for the tests and the benchmarks.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace hostile {

// ------------------------------------------------------------------ PNG

inline void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// One chunk: length, type, data, CRC of type and data.
inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  Put32(out, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

inline std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

// Where the text chunks of TextBombPng stand, and which kind they are.
enum class TextChunk { zTXtBeforePixels, iTXtBeforePixels, zTXtAfterPixels };

// A width x height RGB PNG of one colour (0xRRGGBB) holding `chunks` compressed text chunks, each
// of which inflates to `textBytes` bytes: 1 MiB of text costs its file about a kilobyte.
inline std::string TextBombPng(int width, int height, std::uint32_t colour, int chunks, std::size_t textBytes,
                               TextChunk kind = TextChunk::zTXtBeforePixels) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(width));
  Put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  PngChunk(png, "IHDR", ihdr);

  const std::string squeezed = Deflate(std::string(textBytes, 'a'));
  const std::string text = kind == TextChunk::iTXtBeforePixels
                               ? std::string("Comment\0\x01\x00\0\0", 12) + squeezed  // compressed, no language
                               : std::string("Comment\0\x00", 9) + squeezed;
  const char* type = kind == TextChunk::iTXtBeforePixels ? "iTXt" : "zTXt";
  auto texts = [&] {
    for (int i = 0; i < chunks; ++i) PngChunk(png, type, text);
  };
  if (kind != TextChunk::zTXtAfterPixels) texts();

  std::string rows;
  for (int y = 0; y < height; ++y) {
    rows += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      rows += static_cast<char>((colour >> 16) & 0xFF);
      rows += static_cast<char>((colour >> 8) & 0xFF);
      rows += static_cast<char>(colour & 0xFF);
    }
  }
  PngChunk(png, "IDAT", Deflate(rows));
  if (kind == TextChunk::zTXtAfterPixels) texts();
  PngChunk(png, "IEND", "");
  return png;
}

// ------------------------------------------------------------------ JPEG

// A JPEG written by libjpeg: `components` channels of colour space `space`, with its default
// settings changed by `setUp`, each row filled by `rowOf`.
inline std::string EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                              const std::function<void(jpeg_compress_struct&)>& setUp,
                              const std::function<void(int y, unsigned char* row)>& rowOf) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  setUp(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
  while (c.next_scanline < c.image_height) {
    rowOf(static_cast<int>(c.next_scanline), row.data());
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

enum class JpegKind { Colour, Cmyk };

// A progressive JPEG of libjpeg's usual scans (ten for 4:2:0 colour, eighteen for CMYK), of one
// colour 0xRRGGBB (CMYK: its complement as cyan, magenta and yellow, no black).
inline std::string ProgressiveJpeg(int width, int height, std::uint32_t colour, JpegKind kind = JpegKind::Colour) {
  const int comps = kind == JpegKind::Cmyk ? 4 : 3;
  return EncodeJpeg(
      width, height, comps, kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB,
      [](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_simple_progression(&c);
      },
      [&](int, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
          unsigned char* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(comps);
          p[0] = static_cast<unsigned char>(colour >> 16);
          p[1] = static_cast<unsigned char>(colour >> 8);
          p[2] = static_cast<unsigned char>(colour);
          if (kind == JpegKind::Cmyk) {
            for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>(255 - p[k]);
            p[3] = 0;
          }
        }
      });
}

// The scans of a JPEG that libjpeg wrote: its entropy-coded data never holds 0xFF 0xDA, nor do
// its tables.
inline int ScansOf(const std::string& jpeg) {
  int n = 0;
  for (std::size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2)) ++n;
  return n;
}

// A ProgressiveJpeg of `scans` scans in all (at least its own): the scans added, twelve bytes
// each, say again, in one code of a one-code table, that every AC coefficient of the first
// component is zero. A decoder reads them all, each a pass over the whole component; a 1024 x 1024
// picture of 200,000 such scans is a 2.4 MB file. The component may have up to 32,767 blocks
// (about 1448 x 1448 pixels).
inline std::string ManyScansJpeg(int width, int height, std::uint32_t colour, int scans,
                                 JpegKind kind = JpegKind::Colour) {
  std::string bytes = ProgressiveJpeg(width, height, colour, kind);
  const int extraScans = scans - ScansOf(bytes);
  bytes.resize(bytes.size() - 2);  // the end-of-image marker, put back after the scans
  const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
  int bits = 0;  // the run is 2^bits plus `bits` more bits
  while ((2 << bits) <= blocks) ++bits;
  // AC table 1 with one code, "0", for the run of `bits`.
  bytes += std::string("\xFF\xC4\x00\x14\x11\x01", 6) + std::string(15, '\0') + static_cast<char>(bits << 4);
  // The first component (libjpeg numbers YCbCr from 1, names CMYK by letter), AC 1..63, first pass.
  std::string scan("\xFF\xDA\x00\x08\x01", 5);
  scan += kind == JpegKind::Cmyk ? 'C' : '\x01';
  scan += std::string("\x01\x01\x3F\x00", 4);
  std::uint32_t code = static_cast<std::uint32_t>(blocks - (1 << bits));  // "0" then the extra bits
  int length = 1 + bits;
  const int padded = (length + 7) / 8 * 8;
  code = (code << (padded - length)) | ((1u << (padded - length)) - 1);  // padded with one bits
  for (int shift = padded - 8; shift >= 0; shift -= 8) {
    const auto byte = static_cast<unsigned char>(code >> shift);
    scan += static_cast<char>(byte);
    if (byte == 0xFF) scan += '\0';
  }
  for (int i = 0; i < extraScans; ++i) bytes += scan;
  bytes += "\xFF\xD9";
  return bytes;
}

// A JPEG whose frame header declares width x height instead of its own size, its data that of
// the small picture it was written for: a decoder makes the rest of the picture out of nothing.
inline std::string DeclaredSizeJpeg(std::string jpeg, int width, int height) {
  for (std::size_t at = 2; at + 9 <= jpeg.size();) {
    const auto code = static_cast<unsigned char>(jpeg[at + 1]);
    // Every start of frame: 0xC0 to 0xCF but the Huffman tables (C4), JPG (C8), arithmetic
    // conditioning (CC).
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width);
      return jpeg;
    }
    at += 2 + ((static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
  }
  return jpeg;
}

// `jpeg` with comment segments after its start marker, so that its file is at least `bytes` long.
inline std::string PaddedJpeg(const std::string& jpeg, std::size_t bytes) {
  std::string comments;
  while (jpeg.size() + comments.size() < bytes) {
    const std::size_t length = std::min<std::size_t>(65535, bytes - jpeg.size() - comments.size() + 2);
    comments += "\xFF\xFE";
    comments += static_cast<char>(length >> 8);
    comments += static_cast<char>(length & 0xFF);
    comments += std::string(length - 2, 'x');
  }
  return jpeg.substr(0, 2) + comments + jpeg.substr(2);
}

// A width x height JPEG of one colour 0xRRGGBB, libjpeg's defaults (baseline, 4:2:0) changed by
// `setUp`.
inline std::string PlainJpeg(int width, int height, std::uint32_t colour,
                             const std::function<void(jpeg_compress_struct&)>& setUp = [](jpeg_compress_struct&) {}) {
  // EncodeJpeg hands the same row every time: its one colour is written once.
  return EncodeJpeg(width, height, 3, JCS_RGB, setUp, [&](int y, unsigned char* row) {
    if (y > 0) return;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(colour >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(colour >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(colour);
    }
  });
}

// A 24-bit BMP of `bytes` bytes whose header declares width x height (a negative height: rows
// stored from the top), its pixels as many as the bytes hold.
inline std::string DeclaredSizeBmp(int width, int height, std::size_t bytes) {
  std::string bmp(std::max<std::size_t>(bytes, 54), '\0');
  const auto put = [&](std::size_t at, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(10, 54, 4);  // where the pixels start
  put(14, 40, 4);  // the size of the header that follows
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits a pixel
  for (std::size_t i = 54; i < bmp.size(); ++i) bmp[i] = static_cast<char>(i * 37);
  return bmp;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace hostile
