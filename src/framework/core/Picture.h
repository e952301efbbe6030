// Pictures, their drawing context and their pixel surface.
//
// A Picture is a handle: copying it shares the same pixels, and two handles compare equal
// only when they name the same picture. The default handle is null ("no picture").
// Pixels are 32-bit, stored as 0xFFRRGGBB (the top byte is always 0xFF in every scanline;
// code writing scanlines directly must keep it). Colours everywhere else are 0x00RRGGBB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace fw {

// A 24-bit RGB value held as 0x00RRGGBB.
using Color = std::uint32_t;

constexpr Color RGB(int r, int g, int b) {
  return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) |
         static_cast<Color>(b & 0xFF);
}
constexpr int Red(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int Green(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(Color c) { return static_cast<int>(c & 0xFF); }

// The one compositing rule used wherever a picture is drawn through a mask: the mask's grey
// level g (0 black = opaque, 255 white = transparent) gives the opacity a = 255 - g, and each
// channel becomes (s*a + d*(255-a) + 127) / 255, rounded to nearest. A grey mask of 127 thus
// lets 128 parts in 255 of the source cover the destination.
constexpr int BlendChannel(int s, int d, int a) { return (s * a + d * (255 - a) + 127) / 255; }

// Largest picture we agree to allocate: a side above this or more pixels than the limit gives
// a null picture instead of exhausting memory.
constexpr int kMaxPictureSide = 32768;
constexpr std::int64_t kMaxPicturePixels = 400LL * 1000 * 1000;
// Whether a picture of that size may be made (sides of 1 or more, within both limits).
constexpr bool WithinPictureLimits(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

class Picture;
struct PictureData;

// Allocator settings for a program that makes and drops photo-sized pictures all the time:
// large freed blocks stay mapped for the next picture instead of going back to the system and
// faulting in again, page by page. Called once at start, before pictures are made (the
// application does it; benchmark programs that measure without one call it themselves).
void KeepPictureMemoryMapped();

namespace detail {
// Tests only: from now on, unfilled pictures come filled with a pattern no caller writes (its
// top byte is 0, which no pixel has), so that a pixel its maker leaves unwritten shows.
void PoisonUnfilledPictures(bool on);
}  // namespace detail

// The drawing context of a picture. It keeps its settings from one use to the next (they
// belong to the picture), so `p.Graphics().TextSize = 20` style changes persist.
class Graphics {
 public:
  Graphics() = default;
  bool IsNull() const { return !d_; }

  // Settings, stored with the picture.
  void SetForeColor(Color c);
  Color ForeColor() const;
  void SetTextFont(const std::string& font);
  std::string TextFont() const;
  // Text sizes are in pixels: a size of 10 draws text 10 pixels high (the em size).
  void SetTextSize(double px);
  double TextSize() const;
  void SetBold(bool b);
  bool Bold() const;
  void SetItalic(bool b);
  bool Italic() const;
  void SetUnderline(bool b);
  bool Underline() const;
  void SetPenWidth(int w);
  int PenWidth() const;
  // The older renderer draws without anti-aliasing; the newer one smooths text and shapes.
  void SetUseOldRenderer(bool b);
  bool UseOldRenderer() const;

  int Width() const;
  int Height() const;

  void FillRect(int x, int y, int w, int h);
  void DrawRect(int x, int y, int w, int h);
  void FillRoundRect(int x, int y, int w, int h, int arcW, int arcH);
  void DrawRoundRect(int x, int y, int w, int h, int arcW, int arcH);
  void FillOval(int x, int y, int w, int h);
  void DrawLine(int x1, int y1, int x2, int y2);
  // Fills with white: a cleared picture looks like a new one.
  void ClearRect(int x, int y, int w, int h);

  // Draws `src` at (x, y) at its own size.
  void DrawPicture(const Picture& src, int x, int y);
  // Draws the source rectangle (sx, sy, sw, sh) of `src` into the destination rectangle
  // (x, y, w, h). A destination width or height below 1 means the source rectangle's.
  // When sizes differ the picture is resampled by the one scaling rule of this layer: area
  // averaging when shrinking, bilinear when enlarging (Qt's smooth transformation).
  // A source with a mask is composited through it by BlendChannel.
  void DrawPicture(const Picture& src, int x, int y, int w, int h, int sx, int sy, int sw, int sh);

  // Text at a baseline, on one line, in ForeColor.
  void DrawString(const std::string& text, double x, double y);
  // Text wrapped at `wrapWidth` pixels, first baseline at y.
  void DrawString(const std::string& text, double x, double y, int wrapWidth);
  double StringWidth(const std::string& text) const;
  // `text` shortened with "…" so that StringWidth gives at most `width`: cut at its end, or in
  // its middle (which keeps a file name's start and its extension). The text as it is when it
  // fits; "…" alone, or "", when nearly nothing does.
  enum class Elide { End, Middle };
  std::string ElidedString(const std::string& text, double width, Elide where = Elide::End) const;
  // Height of the text wrapped at `wrapWidth` (a width below 1 means no wrapping).
  double StringHeight(const std::string& text, int wrapWidth) const;
  double TextAscent() const;
  double TextHeight() const;

 private:
  friend class Picture;
  explicit Graphics(std::shared_ptr<PictureData> d) : d_(std::move(d)) {}
  std::shared_ptr<PictureData> d_;
};

// Pixel access: one pixel at a time for callers that need few, whole rows for loops.
class RGBSurface {
 public:
  RGBSurface() = default;
  bool IsNull() const { return !d_; }
  int Width() const;
  int Height() const;
  Color Pixel(int x, int y) const;  // 0 outside the picture
  void SetPixel(int x, int y, Color c);  // ignored outside the picture
  // Every pixel's red, green and blue through the same 256-entry map (entries 0..255).
  void Transform(const std::array<int, 256>& map);
  void Transform(const std::array<int, 256>& red, const std::array<int, 256>& green,
                 const std::array<int, 256>& blue);
  // Row y as 0xFFRRGGBB values; nullptr outside the picture.
  std::uint32_t* ScanLine(int y);
  const std::uint32_t* ScanLine(int y) const;

 private:
  friend class Picture;
  explicit RGBSurface(std::shared_ptr<PictureData> d) : d_(std::move(d)) {}
  std::shared_ptr<PictureData> d_;
};

// The shrinking half of the layer's scaling rule (area averaging), one destination row at a
// time, for callers that make their source rows on demand and never hold the whole source.
// For a W x H source and a w x h destination with w < W and h < H it gives exactly the pixels
// of Graphics::DrawPicture scaling the whole source into the whole destination.
class AreaShrink {
 public:
  AreaShrink(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
  // False unless 1 <= w < W and 1 <= h < H (other sizes are not shrinks in both directions).
  bool IsValid() const { return valid_; }
  int SourceWidth() const { return sw_; }
  int SourceHeight() const { return sh_; }
  int Width() const { return dw_; }
  int Height() const { return dh_; }
  // Destination row `dstRow` reads source rows FirstRow(dstRow) .. LastRow(dstRow); both grow
  // with dstRow.
  int FirstRow(int dstRow) const { return ypoints_[static_cast<std::size_t>(dstRow)]; }
  int LastRow(int dstRow) const { return ylast_[static_cast<std::size_t>(dstRow)]; }
  // rows[k] points at source row FirstRow(dstRow) + k; writes Width() pixels (0xFFRRGGBB).
  void Row(int dstRow, const std::uint32_t* const* rows, std::uint32_t* out) const;
  // Row in two steps, for a caller that keeps each source row's horizontal sums rather than
  // making them again for every destination row that reads the row: Across writes a source
  // row's 3 * Width() sums; Down makes destination row `dstRow` from sums[k], the sums of source
  // row FirstRow(dstRow) + k. The same pixels as Row.
  void Across(const std::uint32_t* row, std::uint32_t* sums) const;
  void Down(int dstRow, const std::uint32_t* const* sums, std::uint32_t* out) const;

 private:
  // Source row `row`'s horizontal sums for destination column x (red, green, blue).
  void SumAcross(int x, const std::uint32_t* row, std::uint32_t* sums) const;

  bool valid_ = false;
  int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
  std::vector<int> xpoints_, xapoints_, xcount_, ypoints_, yapoints_, ylast_;
};

class Picture {
 public:
  Picture() = default;  // null
  // A new white picture; null when a side is below 1, the size is beyond the limits above,
  // or memory cannot be had. Depth is always 32.
  Picture(int width, int height, int depth = 32);
  // A new picture whose pixels are left as memory gives them, for a caller that writes every
  // pixel (as 0xFFRRGGBB) before anything reads one: a photo-sized picture then costs no fill
  // pass and no early touch of every page. Null in the same cases as the constructor. A caller
  // that draws a picture with a mask into it composites over what is there: it must not use it.
  static Picture Unfilled(int width, int height);

  bool IsNull() const { return !d_; }
  explicit operator bool() const { return static_cast<bool>(d_); }
  bool operator==(const Picture& o) const { return d_ == o.d_; }
  bool operator!=(const Picture& o) const { return d_ != o.d_; }

  int Width() const;
  int Height() const;
  int Depth() const { return d_ ? 32 : 0; }

  fw::Graphics Graphics() const;
  fw::RGBSurface RGBSurface() const;

  // The mask, a grey picture of the same size (black opaque, white transparent). With
  // `create` a missing mask is made, all black (the picture stays fully opaque).
  Picture Mask(bool create = true) const;
  bool HasMask() const;
  void RemoveMask();

  // Direct rows for tight loops (0xFFRRGGBB).
  std::uint32_t* ScanLine(int y);
  const std::uint32_t* ScanLine(int y) const;

  // Loading. The EXIF orientation is never applied (the photo record carries the rotation).
  // Only a regular file is read (a pipe or a device never is; see RegularFile), by the path's
  // own bytes. Null when the file cannot be read as a picture, when its header gives no size,
  // and when it declares a size beyond the limits above, whatever the scale it would be decoded
  // at. A JPEG of more scans than a photo ever has counts as unreadable (see
  // detail::kMostJpegScans), and so does one that declares far more than its bytes can hold or
  // whose decoder would take more memory than they justify (see detail::JpegDecoderCeiling).
  // Reads running at once on several threads share one memory budget (ReadBudget.h): a read may
  // wait for others to end. A PNG's text and other ancillary chunks are never read. A path
  // beginning with ":/" names a picture built into the program.
  static Picture Open(const std::string& path);
  // The rows [first, first + count) of a picture.
  struct RowBand {
    int first = 0;
    int count = 0;
  };
  // Asked, once the size of the picture being read is known, which of its rows the caller will
  // ever read.
  using RowsToDecode = std::function<RowBand(int width, int height)>;
  // Loads a picture at least `minWidth` x `minHeight` (when the file is larger), using the
  // JPEG decoder's reduced scales 1/2, 1/4, 1/8 where one still covers the request. A PNG of
  // more than 16 megapixels (not interlaced) is read row by row and shrunk on the way to the
  // size asked for, by the layer's shrinking rule, when both sides are asked for and smaller;
  // other formats load at full size. `minWidth`/`minHeight` below 1 place no bound on that side.
  // With `rows`, a JPEG is decoded only in the band it names: the picture has its full size,
  // but its other rows hold anything and must never be read (other formats decode every row).
  // Damage in the file below the band then goes unseen.
  static Picture OpenReduced(const std::string& path, int minWidth, int minHeight,
                             const RowsToDecode& rows = {});
  // The same from a file's bytes held in memory (read once by the caller, who may read other
  // things from them too).
  static Picture OpenReducedData(const void* data, std::size_t size, int minWidth, int minHeight,
                                 const RowsToDecode& rows = {});
  // The pixel size stored in the file's header, without decoding (also when it is beyond the
  // limits; a BMP whose rows are stored from the top gives its height as the number of rows);
  // false when unreadable.
  static bool ImageSize(const std::string& path, int& width, int& height);
  static bool ImageSize(const void* data, std::size_t size, int& width, int& height);

  // Saves as "jpg"/"jpeg", "png", "tif"/"tiff" or "bmp" (by the format, or else by the
  // path's extension). Quality 0..100 for JPEG (-1 default). The file is replaced whole or
  // not at all (see AtomicFile). False on failure.
  bool Save(const std::string& path, const std::string& format = "", int quality = -1) const;

  // Layer-internal: the pixels as a Qt image (Format_RGB32). Program code never uses these.
  QImage* qimage() const;
  // The pixels alone, sharing the picture's memory (valid while the picture lives unchanged):
  // none of the text, colour space or resolution that Qt's reader took from the picture's file
  // goes with them into a file written from them.
  QImage PixelsOnly() const;
  static Picture FromQImage(const QImage& image);

 private:
  explicit Picture(std::shared_ptr<PictureData> d) : d_(std::move(d)) {}
  std::shared_ptr<PictureData> d_;
};

}  // namespace fw
