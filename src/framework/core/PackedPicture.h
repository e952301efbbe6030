// Pictures kept compressed in memory, for the many small pictures a program holds and draws a
// few at a time (the thumbnails of a photo list): a 360 x 270 picture takes 380 KB as pixels
// and a few tens of KB packed.
#pragma once

#include <cstddef>
#include <memory>

#include "framework/core/Picture.h"

namespace fw {

// A packed picture: a value that copies share (it never changes once made), null by default.
//
// Packing keeps the picture exactly when it is all one colour (a plain background); otherwise
// it is compressed as a JPEG of high quality without colour subsampling, so that its unpacked
// pixels differ from the original by a few levels at most where the picture has fine detail
// and not visibly anywhere (kPackedQuality). Its size is kept exactly; its mask is not kept.
class PackedPicture {
 public:
  PackedPicture() = default;
  // `picture` packed; null when the picture is null or cannot be compressed.
  explicit PackedPicture(const Picture& picture);

  bool IsNull() const { return !d_; }
  explicit operator bool() const { return static_cast<bool>(d_); }
  int Width() const;
  int Height() const;
  // The memory the packed form takes (shared by every copy).
  std::size_t ByteSize() const;

  // A new picture of Width() x Height() (null for a null packed picture, or when memory
  // cannot be had). Calls from several threads at once are safe.
  Picture Unpack() const;
  // The same at the smallest of the scales 1/2, 1/4 and 1/8 (each side divided and rounded
  // up) that is still at least minWidth x minHeight, or at full size when none is: for a
  // caller that shrinks the picture further anyway, at a fraction of the cost. A side below 1
  // places no bound on that side.
  Picture Unpack(int minWidth, int minHeight) const;
  // The picture scaled to width x height as Graphics::DrawPicture scales it (null when a side is
  // below 1): a shrink is made as the smallest scale above is decoded, with no picture of that
  // scale in between, for a caller that draws it at that size.
  Picture UnpackAt(int width, int height) const;

  // Copies of one packing are equal; two packings of the same picture are not.
  bool operator==(const PackedPicture& o) const { return d_ == o.d_; }
  bool operator!=(const PackedPicture& o) const { return d_ != o.d_; }

 private:
  struct Data;
  std::shared_ptr<const Data> d_;
};

// The JPEG quality (0..100) of packed pictures.
inline constexpr int kPackedQuality = 95;

}  // namespace fw
