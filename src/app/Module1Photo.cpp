/*
 * Turns a slide record into its fixed-size byte image and back, and implements the bounded text
 * fields it holds. visitFields states the field order once, and both Writer and Reader walk it, so
 * writing and reading always agree on the layout. The Writer appends each field's bytes; the
 * Reader takes the same widths from the image and reads zeros past its end. FixedText keeps only
 * the bytes before its trailing zeros, and the explicit instantiations below supply every width
 * the record uses.
 */
#include "app/Module1Photo.h"

#include "framework/core/Errors.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Module1 {

template <std::size_t N>
void FixedText<N>::Hold(std::string_view bytes) {
  // Cut to N bytes first, then trailing zeros dropped, so held_ never ends in a zero byte:
  // "ab\0\0" is held as "ab".
  std::size_t n = std::min(bytes.size(), N);
  while (n > 0 && bytes[n - 1] == '\0') --n;
  held_.assign(bytes.data(), n);
  // Releases spare capacity so that a short text in a wide field keeps only its own bytes.
  held_.shrink_to_fit();
}

template <std::size_t N>
void FixedText<N>::Set(std::string_view value) {
  // CutUtf8 places the cut on a character boundary before Hold applies the zero-byte rule.
  Hold(fw::CutUtf8(value, N));
}

template <std::size_t N>
void FixedText<N>::SetBytes(const char* bytes) {
  // Requires N readable bytes at bytes; the Reader always passes a buffer of exactly N.
  Hold(std::string_view(bytes, N));
}

template <std::size_t Slots, std::size_t N>
FixedText<N>& FixedTextSlots<Slots, N>::at(std::int32_t slot) {
  // The negative test comes before the cast, so -1 is rejected instead of wrapping to a huge
  // size_t.
  if (slot < 0 || static_cast<std::size_t>(slot) >= Slots)
    throw fw::OutOfBoundsException("title slot " + std::to_string(slot) + " out of bounds");
  return slots_[static_cast<std::size_t>(slot)];
}

template <std::size_t Slots, std::size_t N>
const FixedText<N>& FixedTextSlots<Slots, N>::at(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= Slots)
    throw fw::OutOfBoundsException("title slot " + std::to_string(slot) + " out of bounds");
  return slots_[static_cast<std::size_t>(slot)];
}

std::string AsTitleSlot(std::string_view titling) {
  // Built with the record's own slot width, so the result is exactly what Set would store in a
  // title slot.
  FixedText<decltype(photo::text)::kWidth> slot;
  slot.Set(titling);
  return slot.Get();
}

// The member templates are defined only in this file, so each width used elsewhere must be
// instantiated here.
template class FixedText<20>;
template class FixedText<100>;
template class FixedText<200>;
template class FixedText<500>;
template class FixedText<1000>;
template class FixedTextSlots<11, 500>;

namespace {

// Visits the fields of a record in image order. The one place where that order is written.
template <class Record, class Visitor>
void visitFields(Record& p, Visitor& v) {
  v(p.shellpath);
  v(p.angle);
  v(p.duration);
  v(p.transition);
  v(p.duration_transition);
  v(p.filename);
  v(p.width);
  v(p.height);
  v(p.depth);
  v(p.background);
  v(p.type);
  v(p.creationdate);
  v(p.flip_horizontal);
  v(p.flip_vertical);
  v(p.greyscale);
  v(p.invert);
  v(p.frame);
  v(p.framecolor);
  v(p.frameThickness);
  // Slots are written in slot order 0..10; Slot is unchecked, which is sound because i stays below
  // kSlots.
  for (std::size_t i = 0; i < std::remove_cvref_t<decltype(p.text)>::kSlots; ++i) v(p.text.Slot(i));
  v(p.destination);
  v(p.exposition);
  v(p.brillance);
  v(p.contraste);
  v(p.slidekind);
  v(p.evenement);
  v(p.lieu);
  v(p.sortdate);
  v(p.cropleft);
  v(p.croptop);
  v(p.cropbottom);
  v(p.cropright);
  v(p.resize);
}

class Writer {
 public:
  explicit Writer(bool little) : little_(little) { out_.reserve(photo::kImageSize); }

  template <std::size_t N>
  void operator()(const FixedText<N>& t) {
    t.AppendBytes(out_);
  }
  void operator()(bool b) { out_.push_back(b ? '\1' : '\0'); }
  // Signed values are cast to unsigned of the same width, so the shifts in number yield their
  // two's-complement bytes.
  void operator()(std::int16_t v) { number(static_cast<std::uint16_t>(v), 2); }
  void operator()(std::int32_t v) { number(static_cast<std::uint32_t>(v), 4); }
  void operator()(std::uint32_t v) { number(v, 4); }
  // The double's bit pattern, written as an 8-byte number in the chosen order.
  void operator()(double v) { number(std::bit_cast<std::uint64_t>(v), 8); }

  std::string take() { return std::move(out_); }

 private:
  void number(std::uint64_t v, std::size_t n) {
    char b[8];
    // Byte i carries bits 8i..8i+7 and goes to index i when little-endian, n-1-i otherwise: 0x0102
    // over 2 bytes gives 02 01 or 01 02.
    for (std::size_t i = 0; i < n; ++i) b[little_ ? i : n - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.append(b, n);
  }
  bool little_;
  std::string out_;
};

class Reader {
 public:
  Reader(bool little, std::string_view image) : little_(little), image_(image) {}

  template <std::size_t N>
  void operator()(FixedText<N>& t) {
    char bytes[N];
    take(bytes, N);
    t.SetBytes(bytes);
  }
  void operator()(bool& b) {
    char c = 0;
    take(&c, 1);
    // Only the lowest bit counts, so a byte of 0x02 reads as false.
    b = (c & 1) != 0;
  }
  void operator()(std::int16_t& v) { v = static_cast<std::int16_t>(number(2)); }
  void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(number(4)); }
  void operator()(std::uint32_t& v) { v = static_cast<std::uint32_t>(number(4)); }
  void operator()(double& v) { v = std::bit_cast<double>(number(8)); }

 private:
  // Copies the next n bytes of the image, zero where the image has ended.
  void take(char* out, std::size_t n) {
    std::memset(out, 0, n);
    if (pos_ < image_.size()) std::memcpy(out, image_.data() + pos_, std::min(n, image_.size() - pos_));
    // pos_ advances even past the end, so every later field reads as zeros and a short image
    // leaves the rest of the record zero.
    pos_ += n;
  }
  std::uint64_t number(std::size_t n) {
    unsigned char b[8];
    take(reinterpret_cast<char*>(b), n);
    std::uint64_t v = 0;
    // The inverse of Writer::number: the most significant byte comes first, taken from the end of
    // b when little-endian. The callers' narrowing casts restore the sign, 0xFFFF becoming -1.
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b[little_ ? n - 1 - i : i];
    return v;
  }
  bool little_;
  std::string_view image_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string photo::StringValue(bool littleEndian) const {
  Writer w(littleEndian);
  visitFields(*this, w);
  return w.take();
}

void photo::SetStringValue(bool littleEndian, std::string_view image) {
  // Bytes beyond kImageSize are cut off before reading and never reach any field.
  Reader r(littleEndian, image.substr(0, std::min(image.size(), kImageSize)));
  visitFields(*this, r);
}

}  // namespace Module1
