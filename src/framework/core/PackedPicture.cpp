#include "framework/core/PackedPicture.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <string>

#include <jpeglib.h>

#include "framework/core/JpegReader.h"

namespace fw {

struct PackedPicture::Data {
  int width = 0, height = 0;
  // Set when every pixel has this colour (0xFFRRGGBB); the JPEG is then empty.
  bool plain = false;
  std::uint32_t colour = 0;
  std::string jpeg;
};

namespace {

// The picture's rows are handed to libjpeg as they are: its filler byte is ignored.
constexpr J_COLOR_SPACE kPixelLayout = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }
void quiet(j_common_ptr, int) {}

// The compressed bytes go straight into a string that grows as needed (libjpeg's own memory
// destination would leave a freed buffer behind when an error ends it after growing).
struct Destination {
  jpeg_destination_mgr mgr;
  std::string* out;
};

void startOutput(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->out->resize(16 * 1024);
  d->mgr.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
  d->mgr.free_in_buffer = d->out->size();
}

boolean growOutput(j_compress_ptr c) {
  // libjpeg calls this when the whole string is full.
  auto* d = reinterpret_cast<Destination*>(c->dest);
  const std::size_t used = d->out->size();
  d->out->resize(used * 2);
  d->mgr.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data()) + used;
  d->mgr.free_in_buffer = d->out->size() - used;
  return TRUE;
}

void endOutput(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->out->resize(d->out->size() - d->mgr.free_in_buffer);
}

// libjpeg reports errors by longjmp: this frame holds nothing that needs destroying but the
// compressor, which the way out destroys.
bool compress(const Picture& picture, std::string& out) {
  ErrorTrap trap{};
  jpeg_compress_struct c{};
  Destination dest{{}, &out};
  dest.mgr.init_destination = startOutput;
  dest.mgr.empty_output_buffer = growOutput;
  dest.mgr.term_destination = endOutput;
  c.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = jumpOut;
  trap.mgr.emit_message = quiet;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&c);
    out.clear();
    return false;
  }
  jpeg_create_compress(&c);
  c.dest = &dest.mgr;
  c.image_width = static_cast<JDIMENSION>(picture.Width());
  c.image_height = static_cast<JDIMENSION>(picture.Height());
  c.input_components = 4;
  c.in_color_space = kPixelLayout;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kPackedQuality, TRUE);
  // Every plane at full resolution: thin coloured lines and captions keep their colour.
  for (int k = 0; k < c.num_components; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
  c.dct_method = JDCT_ISLOW;
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const std::uint32_t* row = picture.ScanLine(static_cast<int>(c.next_scanline));
    JSAMPROW samples = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(row));
    jpeg_write_scanlines(&c, &samples, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

bool allOneColour(const Picture& picture, std::uint32_t& colour) {
  colour = picture.ScanLine(0)[0];
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint32_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      if (row[x] != colour) return false;
  }
  return true;
}

}  // namespace

PackedPicture::PackedPicture(const Picture& picture) {
  if (picture.IsNull()) return;
  auto d = std::make_shared<Data>();
  d->width = picture.Width();
  d->height = picture.Height();
  d->plain = allOneColour(picture, d->colour);
  if (!d->plain && !compress(picture, d->jpeg)) return;
  d->jpeg.shrink_to_fit();
  d_ = std::move(d);
}

int PackedPicture::Width() const { return d_ ? d_->width : 0; }
int PackedPicture::Height() const { return d_ ? d_->height : 0; }

std::size_t PackedPicture::ByteSize() const { return d_ ? sizeof(Data) + d_->jpeg.capacity() : 0; }

Picture PackedPicture::Unpack() const { return Unpack(Width(), Height()); }

namespace {

Picture Filled(int width, int height, std::uint32_t colour) {
  Picture out = Picture::Unfilled(width, height);
  for (int y = 0; out && y < height; ++y) {
    std::uint32_t* row = out.ScanLine(y);
    for (int x = 0; x < width; ++x) row[x] = colour;
  }
  return out;
}

}  // namespace

Picture PackedPicture::UnpackAt(int width, int height) const {
  if (!d_ || width < 1 || height < 1) return Picture();
  if (d_->plain) return Filled(width, height, d_->colour);
  const int denom = detail::ReducedJpegDenominator(d_->width, d_->height, width, height);
  Picture out;
  if (detail::ReadJpegAtScale(d_->jpeg.data(), d_->jpeg.size(), denom, width, height, out)) return out;
  // Not a shrink on both sides: scaled once unpacked.
  const Picture unpacked = Unpack(width, height);
  if (!unpacked) return unpacked;
  out = Picture(width, height);
  if (out) out.Graphics().DrawPicture(unpacked, 0, 0, width, height, 0, 0, unpacked.Width(), unpacked.Height());
  return out;
}

Picture PackedPicture::Unpack(int minWidth, int minHeight) const {
  if (!d_) return Picture();
  const int denom = detail::ReducedJpegDenominator(d_->width, d_->height, minWidth, minHeight);
  const int width = (d_->width + denom - 1) / denom, height = (d_->height + denom - 1) / denom;
  if (d_->plain) return Filled(width, height, d_->colour);
  Picture out;
  if (!detail::ReadJpegAtScale(d_->jpeg.data(), d_->jpeg.size(), denom, out)) return Picture();
  // What this layer compressed comes back at the size worked out above; anything else would be
  // a damaged packing.
  if (out && (out.Width() != width || out.Height() != height)) return Picture();
  return out;
}

}  // namespace fw
