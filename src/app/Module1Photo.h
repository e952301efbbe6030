#pragma once

#include "framework/core/Picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Module1 {

// A text field of N bytes. It holds the bytes last written, cut to N bytes without splitting a
// UTF-8 character, followed by zero bytes; it reads back up to the first zero byte. Only the
// bytes before the trailing zeros take memory: a record of short texts stays small, however
// wide its fields.
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kWidth = N;

  std::string Get() const { return held_.substr(0, held_.find('\0')); }
  void Set(std::string_view text);

  // The field's N bytes as they stand in the record's byte image: appended to `image`, or
  // taken from N bytes at `bytes`.
  void AppendBytes(std::string& image) const {
    image.append(held_);
    image.append(N - held_.size(), '\0');
  }
  void SetBytes(const char* bytes);

 private:
  void Hold(std::string_view bytes);

  std::string held_;  // at most N bytes, the last one never zero
};

// Slots 0..Slots-1 of N-byte text fields. A slot number outside that range is an error
// (fw::OutOfBoundsException) that reads and changes nothing.
template <std::size_t Slots, std::size_t N>
class FixedTextSlots {
 public:
  static constexpr std::size_t kSlots = Slots;
  static constexpr std::size_t kWidth = N;

  std::string Get(std::int32_t slot) const { return at(slot).Get(); }
  void Set(std::int32_t slot, std::string_view text) { at(slot).Set(text); }

  FixedText<N>& Slot(std::size_t i) { return slots_[i]; }
  const FixedText<N>& Slot(std::size_t i) const { return slots_[i]; }

 private:
  FixedText<N>& at(std::int32_t slot);
  const FixedText<N>& at(std::int32_t slot) const;
  std::array<FixedText<N>, Slots> slots_{};
};

// The record of one slide: a photo file or a plain colour slide with all its settings. A plain
// value: copying a record copies all of it. A new record is all zero: empty texts, numbers 0,
// booleans false, colours black.
//
// Its byte image (StringValue) is exactly 9223 bytes, the fields one after the other with no
// gaps, in the order below; numbers and colours in the byte order asked for.
struct photo {
  static constexpr std::size_t kImageSize = 9223;

  FixedText<1000> shellpath;           // absolute path of the picture file; "" for a colour slide
  double angle = 0;                    // rotation in degrees
  std::int32_t duration = 0;           // frames on screen
  std::int32_t transition = 0;         // transition code: 0 cross-fade, -1 none
  std::int32_t duration_transition = 0;
  FixedText<1000> filename;            // display name; "Fond de couleur" for a colour slide
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  fw::Color background = 0;
  FixedText<100> type;
  FixedText<100> creationdate;
  bool flip_horizontal = false;
  bool flip_vertical = false;
  bool greyscale = false;
  bool invert = false;
  bool frame = false;
  fw::Color framecolor = 0;
  std::int32_t frameThickness = 0;
  FixedTextSlots<11, 500> text;        // titlings, slots 0..10
  FixedText<1000> destination;
  std::int32_t exposition = 0;
  std::int32_t brillance = 0;
  std::int32_t contraste = 0;
  std::int16_t slidekind = 0;          // 0 photo file, 1 colour slide
  FixedText<200> evenement;
  FixedText<200> lieu;
  FixedText<20> sortdate;              // yyyyMMddHHmmss
  double cropleft = 0;
  double croptop = 0;
  double cropbottom = 0;
  double cropright = 0;
  double resize = 0;                   // zoom in percent

  // The byte image: numbers and colours little-endian when littleEndian, else big-endian;
  // texts and booleans as they are.
  std::string StringValue(bool littleEndian) const;
  // Set the whole record from an image: at most its first 9223 bytes are taken, and a shorter
  // image leaves the rest of the record zero. A boolean byte counts by its lowest bit.
  void SetStringValue(bool littleEndian, std::string_view image);

  // Records are equal when their images are.
  friend bool operator==(const photo& a, const photo& b) { return a.StringValue(true) == b.StringValue(true); }
};

// A titling as a record's title slot would hold it (cut to 500 bytes, never inside a UTF-8
// character, and up to a zero byte): what a title read from elsewhere (the slideshow's title in
// the settings or a project file) is held to.
std::string AsTitleSlot(std::string_view titling);

}  // namespace Module1
