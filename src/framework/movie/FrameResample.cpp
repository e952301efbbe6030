#include "framework/movie/FrameResample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "framework/movie/FFmpeg.h"

namespace fw::moviedetail {

namespace {

constexpr int kOne = 1 << 14;
constexpr int kHalf = kOne / 2;

// Pixel loops run in blocks of a fixed count, which the compiler turns into vector code, and a
// plain loop for what is left at the end of a row.
constexpr int kBlock = 32;

// A row resized across: each output sample from the few input samples its weights take, `T` of
// them (a shrink by less than two takes three at most, a bilinear two).
template <int T>
void acrossRowOf(const FrameResampler::Axis& a, const std::uint8_t* __restrict src, std::uint8_t* __restrict dst) {
  const int* first = a.first.data();
  const std::int16_t* w = a.weights.data();
  for (int x = 0; x < a.out; ++x, w += T) {
    const std::uint8_t* s = src + first[x];
    int acc = kHalf;
    for (int k = 0; k < T; ++k) acc += s[k] * w[k];
    dst[x] = static_cast<std::uint8_t>(acc >> 14);
  }
}

void acrossRow(const FrameResampler::Axis& a, const std::uint8_t* src, std::uint8_t* dst) {
  switch (a.taps) {
    case 1: return acrossRowOf<1>(a, src, dst);
    case 2: return acrossRowOf<2>(a, src, dst);
    case 3: return acrossRowOf<3>(a, src, dst);
    case 4: return acrossRowOf<4>(a, src, dst);
    default: break;
  }
  const std::int16_t* w = a.weights.data();
  for (int x = 0; x < a.out; ++x, w += a.taps) {
    const std::uint8_t* s = src + a.first[static_cast<std::size_t>(x)];
    int acc = kHalf;
    for (int k = 0; k < a.taps; ++k) acc += s[k] * w[k];
    dst[x] = static_cast<std::uint8_t>(acc >> 14);
  }
}

// An output row made down from `taps` input rows, whole rows at a time.
void downRow(const std::uint8_t* const* rows, const std::int16_t* w, int taps, std::uint8_t* __restrict out, int n) {
  int x = 0;
  for (; x + kBlock <= n; x += kBlock) {
    int acc[kBlock];
    for (int i = 0; i < kBlock; ++i) acc[i] = kHalf;
    for (int k = 0; k < taps; ++k) {
      const std::uint8_t* __restrict r = rows[k] + x;
      const int wk = w[k];
      for (int i = 0; i < kBlock; ++i) acc[i] += r[i] * wk;
    }
    for (int i = 0; i < kBlock; ++i) out[x + i] = static_cast<std::uint8_t>(acc[i] >> 14);
  }
  for (; x < n; ++x) {
    int acc = kHalf;
    for (int k = 0; k < taps; ++k) acc += rows[k][x] * w[k];
    out[x] = static_cast<std::uint8_t>(acc >> 14);
  }
}

struct Plane {
  const std::uint8_t* data;
  std::ptrdiff_t stride;
};

void resizePlane(Plane src, std::uint8_t* dst, std::ptrdiff_t dstStride, int srcHeight,
                 const FrameResampler::Axis& across, const FrameResampler::Axis& down, int dstWidth, int dstHeight,
                 std::vector<std::uint8_t>& scratch) {
  if (down.taps == 0) {
    for (int y = 0; y < dstHeight; ++y) acrossRow(across, src.data + y * src.stride, dst + y * dstStride);
    return;
  }
  Plane mid = src;
  if (across.taps > 0) {
    scratch.resize(static_cast<std::size_t>(dstWidth) * static_cast<std::size_t>(srcHeight));
    for (int y = 0; y < srcHeight; ++y)
      acrossRow(across, src.data + y * src.stride, scratch.data() + static_cast<std::ptrdiff_t>(y) * dstWidth);
    mid = {scratch.data(), dstWidth};
  }
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(down.taps));
  for (int y = 0; y < dstHeight; ++y) {
    const int first = down.first[static_cast<std::size_t>(y)];
    for (int k = 0; k < down.taps; ++k) rows[static_cast<std::size_t>(k)] = mid.data + (first + k) * mid.stride;
    downRow(rows.data(), down.weights.data() + static_cast<std::ptrdiff_t>(y) * down.taps, down.taps,
            dst + y * dstStride, dstWidth);
  }
}

}  // namespace

FrameResampler::Axis FrameResampler::MakeAxis(int in, int out, int num, int den) {
  Axis a;
  a.in = in;
  a.out = out;
  // The share of each input sample j0, j0 + 1... in output sample i, before they are made whole
  // numbers.
  struct Span {
    int j0 = 0;
    std::vector<double> w;
  };
  auto span = [&](int i, Span& s) {
    s.w.clear();
    if (num > den) {
      // The input that the output sample covers, each input sample by how much of it lies there.
      // Ends that fall on a sample's edge are exact: no sliver of a sample is taken.
      const std::int64_t n0 = std::int64_t{i} * num, n1 = std::int64_t{i + 1} * num;
      const double a0 = static_cast<double>(n0) / den;
      const double a1 = std::min(static_cast<double>(n1) / den, static_cast<double>(in));
      s.j0 = static_cast<int>(std::min<std::int64_t>(n0 / den, in - 1));
      for (int j = s.j0; j < in && j < a1; ++j) s.w.push_back(std::min(a1, j + 1.0) - std::max(a0, static_cast<double>(j)));
      if (s.w.empty()) s.w.push_back(1);
    } else {
      // Between the two input samples whose centres surround the output sample's centre.
      const double centre = static_cast<double>((2 * std::int64_t{i} + 1) * num - den) / (2.0 * den);
      const double c = std::clamp(centre, 0.0, static_cast<double>(in - 1));
      s.j0 = std::min(static_cast<int>(c), in - 1);
      const double f = c - s.j0;
      s.w.push_back(1 - f);
      if (s.j0 + 1 < in) s.w.push_back(f);
    }
  };
  Span s;
  for (int i = 0; i < out; ++i) {
    span(i, s);
    a.taps = std::max(a.taps, static_cast<int>(s.w.size()));
  }
  a.first.resize(static_cast<std::size_t>(out));
  a.weights.assign(static_cast<std::size_t>(out) * static_cast<std::size_t>(a.taps), 0);
  for (int i = 0; i < out; ++i) {
    span(i, s);
    // Every sample reads `taps` inputs: near the end, from further left, the first ones weighing 0.
    const int first = std::min(s.j0, in - a.taps);
    a.first[static_cast<std::size_t>(i)] = first;
    std::int16_t* w = a.weights.data() + static_cast<std::ptrdiff_t>(i) * a.taps + (s.j0 - first);
    double total = 0;
    for (const double v : s.w) total += v;
    int sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < s.w.size(); ++k) {
      w[k] = static_cast<std::int16_t>(std::lround(s.w[k] / total * kOne));
      sum += w[k];
      if (w[k] > w[largest]) largest = k;
    }
    // Whole numbers that add up to one exactly: a plain colour stays that colour.
    w[largest] = static_cast<std::int16_t>(w[largest] + kOne - sum);
  }
  return a;
}

FrameResampler::FrameResampler(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
    : srcHeight_(srcHeight), dstWidth_(dstWidth), dstHeight_(dstHeight) {
  if (srcWidth != dstWidth) {
    lumaAcross_ = MakeAxis(srcWidth, dstWidth, srcWidth, dstWidth);
    chromaAcross_ = MakeAxis((srcWidth + 1) / 2, (dstWidth + 1) / 2, srcWidth, dstWidth);
  }
  if (srcHeight != dstHeight) {
    lumaDown_ = MakeAxis(srcHeight, dstHeight, srcHeight, dstHeight);
    chromaDown_ = MakeAxis((srcHeight + 1) / 2, (dstHeight + 1) / 2, srcHeight, dstHeight);
  }
}

void FrameResampler::Resample(const AVFrame* src, AVFrame* dst, std::vector<std::uint8_t>& scratch) const {
  for (int c = 0; c < 3; ++c) {
    const bool luma = c == 0;
    const int srcHeight = luma ? srcHeight_ : (srcHeight_ + 1) / 2;
    const int dstWidth = luma ? dstWidth_ : (dstWidth_ + 1) / 2, dstHeight = luma ? dstHeight_ : (dstHeight_ + 1) / 2;
    const Axis& across = luma ? lumaAcross_ : chromaAcross_;
    const Axis& down = luma ? lumaDown_ : chromaDown_;
    const Plane from{src->data[c], src->linesize[c]};
    if (across.taps == 0 && down.taps == 0) {
      for (int y = 0; y < dstHeight; ++y)
        std::memcpy(dst->data[c] + static_cast<std::ptrdiff_t>(y) * dst->linesize[c], from.data + y * from.stride,
                    static_cast<std::size_t>(dstWidth));
      continue;
    }
    resizePlane(from, dst->data[c], dst->linesize[c], srcHeight, across, down, dstWidth, dstHeight, scratch);
  }
}

}  // namespace fw::moviedetail
