// Transition effects: the cross-fade and the 133 SMPTE wipe patterns.
//
// A pattern is a threshold map over the frame: every pixel gets a value, and at progress p
// the pixels whose value lies below p show the next picture. Maps are computed once per
// sequence as raw gauges over u = (x + 0.5) / w (rightwards) and v = (y + 0.5) / h
// (downwards), then stretched to 0..65534 so that progress 0 shows only the first picture and
// progress 1 only the second, whatever the gauge's own range.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "framework/movie/Movie.h"
#include "framework/movie/FrameRows.h"
#include "framework/movie/Sequence.h"

namespace fw {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr std::uint16_t kMapTop = 65534;

const std::vector<int> kWipeCodes = {1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 23, 24,
                                     25, 26, 41, 42, 43, 44, 45, 46, 47, 48, 61, 62,
                                     63, 64, 65, 66, 67, 68, 71, 72, 73, 74};
const std::vector<int> kIrisCodes = {101, 102, 103, 104, 105, 106, 107, 108, 109,
                                     110, 111, 112, 113, 114, 119, 120, 121, 122,
                                     123, 124, 125, 127, 128, 129, 130, 131};
const std::vector<int> kRadialCodes = {201, 202, 203, 204, 205, 206, 207, 211, 212, 213,
                                       214, 221, 222, 223, 224, 225, 226, 227, 228, 231,
                                       232, 233, 234, 235, 236, 241, 242, 243, 244, 245,
                                       246, 251, 252, 253, 254, 261, 262, 263, 264};
const std::vector<int> kMatrixCodes = {301, 302, 303, 304, 305, 306, 310, 311, 312,
                                       313, 314, 315, 316, 317, 320, 321, 322, 323,
                                       324, 325, 326, 327, 328, 329, 340, 341, 342,
                                       343, 344, 345, 350, 351, 352, 353};

bool contains(const std::vector<int>& v, int code) {
  return std::find(v.begin(), v.end(), code) != v.end();
}

// ---------------------------------------------------------------- helpers

double frac(double x) { return x - std::floor(x); }

// Triangle wave of period 1, 0 at whole numbers, 1 half-way.
double tri(double x) { return 1 - std::fabs(2 * frac(x) - 1); }

// Angle of (x, y) (y downwards) measured clockwise from 12 o'clock, in [0, 2 pi).
double clockAngle(double x, double y) {
  double a = std::atan2(x, -y);
  if (a < 0) a += kTwoPi;
  return a;
}

double wrap(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Angle swept from `start` to the point's direction, clockwise or not, in [0, 2 pi).
double swept(double x, double y, double start, bool clockwise) {
  const double a = clockAngle(x, y);
  return clockwise ? wrap(a - start) : wrap(start - a);
}

// Angular distance between two clock angles, in [0, pi].
double angleBetween(double a, double b) {
  const double d = wrap(a - b);
  return d > kPi ? kTwoPi - d : d;
}

constexpr double k12 = 0, k3 = kPi / 2, k6 = kPi, k9 = 3 * kPi / 2;

// ---------------------------------------------------------------- wipes

using Gauge = std::function<double(double u, double v)>;

constexpr double kZigZag = 1.0 / 16;  // zig-zag amplitude, 8 teeth

Gauge wipeGauge(int code) {
  switch (code) {
    case 1: return [](double u, double) { return u; };
    case 2: return [](double, double v) { return v; };
    case 3: return [](double u, double v) { return std::max(u, v); };
    case 4: return [](double u, double v) { return std::max(1 - u, v); };
    case 5: return [](double u, double v) { return std::max(1 - u, 1 - v); };
    case 6: return [](double u, double v) { return std::max(u, 1 - v); };
    case 7:
      return [](double u, double v) {
        return std::max(2 * std::min(u, 1 - u), 2 * std::min(v, 1 - v));
      };
    case 8:
      return [](double u, double v) {
        return std::max(std::fabs(2 * frac(2 * u) - 1), std::fabs(2 * frac(2 * v) - 1));
      };
    case 21: return [](double u, double) { return std::fabs(2 * u - 1); };
    case 22: return [](double, double v) { return std::fabs(2 * v - 1); };
    case 23: return [](double u, double v) { return std::max(std::fabs(2 * u - 1), v); };
    case 24: return [](double u, double v) { return std::max(std::fabs(2 * v - 1), 1 - u); };
    case 25: return [](double u, double v) { return std::max(std::fabs(2 * u - 1), 1 - v); };
    case 26: return [](double u, double v) { return std::max(std::fabs(2 * v - 1), u); };
    case 41: return [](double u, double v) { return (u + v) / 2; };
    case 42: return [](double u, double v) { return ((1 - u) + v) / 2; };
    case 43:
      return [](double u, double v) {
        return (1 - std::fabs(2 * v - 1) + std::fabs(2 * u - 1)) / 2;
      };
    case 44:
      return [](double u, double v) {
        return (1 - std::fabs(2 * u - 1) + std::fabs(2 * v - 1)) / 2;
      };
    case 45: return [](double u, double v) { return std::fabs(u + v - 1); };
    case 46: return [](double u, double v) { return std::fabs(u - v); };
    case 47:
      return [](double u, double v) {
        return 2 * std::min(std::fabs(u - v), std::fabs(u + v - 1));
      };
    case 48:
      return [](double u, double v) {
        return std::fabs(std::fabs(2 * u - 1) + std::fabs(2 * v - 1) - 1);
      };
    // Filled V: the V's point enters first, from the top / right / bottom / left.
    case 61: return [](double u, double v) { return v + std::fabs(u - 0.5); };
    case 62: return [](double u, double v) { return (1 - u) + std::fabs(v - 0.5); };
    case 63: return [](double u, double v) { return (1 - v) + std::fabs(u - 0.5); };
    case 64: return [](double u, double v) { return u + std::fabs(v - 0.5); };
    // Hollow V: a V line from one edge's midpoint to the two opposite corners, widening.
    case 65: return [](double u, double v) { return std::fabs(v - (1 - std::fabs(2 * u - 1))); };
    case 66: return [](double u, double v) { return std::fabs(u - std::fabs(2 * v - 1)); };
    case 67: return [](double u, double v) { return std::fabs(v - std::fabs(2 * u - 1)); };
    case 68: return [](double u, double v) { return std::fabs(u - (1 - std::fabs(2 * v - 1))); };
    case 71: return [](double u, double v) { return u + kZigZag * tri(8 * v); };
    case 72: return [](double u, double v) { return v + kZigZag * tri(8 * u); };
    case 73: return [](double u, double v) { return std::fabs(2 * u - 1) + kZigZag * tri(8 * v); };
    case 74: return [](double u, double v) { return std::fabs(2 * v - 1) + kZigZag * tri(8 * u); };
    default: return nullptr;
  }
}

// ---------------------------------------------------------------- iris

struct P {
  double x, y;
};

// Distance from the origin to the farthest crossing of the ray at clock angle `a` with the
// closed polygon; the shapes are drawn around the origin, so every ray crosses them.
double polygonRadius(const std::vector<P>& poly, double a) {
  const double dx = std::sin(a), dy = -std::cos(a);
  double best = 0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const P p = poly[i], q = poly[(i + 1) % n];
    const double ex = q.x - p.x, ey = q.y - p.y;
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) < 1e-12) continue;
    const double t = (p.x * ey - p.y * ex) / den;  // along the ray
    const double s = (p.x * dy - p.y * dx) / den;  // along the edge
    if (t > 0 && s >= -1e-9 && s <= 1 + 1e-9) best = std::max(best, t);
  }
  return best;
}

std::vector<P> regularPolygon(int sides, double firstVertexClock, double r = 1) {
  std::vector<P> v;
  for (int i = 0; i < sides; ++i) {
    const double a = firstVertexClock + kTwoPi * i / sides;
    v.push_back({r * std::sin(a), -r * std::cos(a)});
  }
  return v;
}

std::vector<P> star(int points, double inner) {
  std::vector<P> v;
  for (int i = 0; i < 2 * points; ++i) {
    const double a = kPi * i / points;
    const double r = (i % 2) ? inner : 1.0;
    v.push_back({r * std::sin(a), -r * std::cos(a)});
  }
  return v;
}

std::vector<P> rotated(std::vector<P> v, int quarterTurnsClockwise) {
  for (auto& p : v) {
    for (int i = 0; i < quarterTurnsClockwise; ++i) p = {-p.y, p.x};
  }
  return v;
}

// A lens: the meeting of two circles, as wide as `rx` and as high as `ry` half-axes.
std::vector<P> lens(double rx, double ry, int n = 96) {
  // Circles centred on (0, +c) and (0, -c) of radius R, crossing at (+-rx, 0).
  const double c = (rx * rx - ry * ry) / (2 * ry), R = c + ry;
  std::vector<P> v;
  const double t0 = std::atan2(c, rx);  // angle of the crossing seen from the lower centre
  for (int i = 0; i <= n / 2; ++i) {  // upper arc, from the lower circle
    const double t = t0 + (kPi - 2 * t0) * i / (n / 2);
    v.push_back({R * std::cos(t), c - R * std::sin(t)});
  }
  for (int i = 1; i < n / 2; ++i) {  // lower arc, from the upper circle
    const double t = kPi - t0 - (kPi - 2 * t0) * i / (n / 2);
    v.push_back({R * std::cos(t), -c + R * std::sin(t)});
  }
  // Starting at the right crossing and going counter-clockwise on screen is fine: only the
  // outline matters.
  return v;
}

std::vector<P> roundRect(double hx, double hy, double r, int perCorner = 16) {
  std::vector<P> v;
  const std::array<P, 4> centres = {P{hx - r, -hy + r}, P{hx - r, hy - r}, P{-hx + r, hy - r},
                                    P{-hx + r, -hy + r}};
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i <= perCorner; ++i) {
      const double a = -kPi / 2 + c * kPi / 2 + (kPi / 2) * i / perCorner;
      v.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return v;
}

std::vector<P> heart(int n = 128) {
  std::vector<P> v;
  for (int i = 0; i < n; ++i) {
    const double t = kTwoPi * i / n;
    const double x = 16 * std::pow(std::sin(t), 3);
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    v.push_back({x / 17, -(y + 3) / 17});  // centred on the heart's middle, y downwards
  }
  return v;
}

// The radius of the shape along each of `bins` clock angles.
using RadiusTable = std::vector<double>;
constexpr int kBins = 4096;

RadiusTable tableOf(const std::function<double(double)>& radius) {
  RadiusTable t(kBins + 1);
  for (int i = 0; i <= kBins; ++i) t[i] = std::max(1e-6, radius(kTwoPi * i / kBins));
  return t;
}

RadiusTable polygonTable(const std::vector<P>& poly) {
  return tableOf([&](double a) { return polygonRadius(poly, a); });
}

// The keyhole: a round head over a widening foot, both around the origin.
RadiusTable keyholeTable() {
  const double cy = -0.35, r = 0.45;
  const std::vector<P> foot = {{-0.14, -0.25}, {0.14, -0.25}, {0.3, 0.9}, {-0.3, 0.9}};
  return tableOf([&](double a) {
    const double dy = -std::cos(a);
    // Ray against the circle centred on (0, cy): t^2 - 2 t (dy cy) + cy^2 - r^2 = 0.
    const double b = dy * cy, c = cy * cy - r * r;
    const double disc = b * b - c;
    const double tc = disc >= 0 ? b + std::sqrt(disc) : 0;
    return std::max(tc, polygonRadius(foot, a));
  });
}

struct IrisShape {
  RadiusTable table;   // empty for the plain gauges below
  int plain = 0;       // 1 rectangle, 2 diamond, 3 circle in pixels, 4 oval
  double sx = 1, sy = 1;  // stretch of the normalised coordinates
};

IrisShape irisShape(int code) {
  IrisShape s;
  switch (code) {
    case 101: s.plain = 1; break;
    case 102: s.plain = 2; break;
    case 103: s.table = polygonTable(regularPolygon(3, 0)); break;
    case 104: s.table = polygonTable(regularPolygon(3, k3)); break;
    case 105: s.table = polygonTable(regularPolygon(3, k6)); break;
    case 106: s.table = polygonTable(regularPolygon(3, k9)); break;
    case 107:
    case 108:
    case 109:
    case 110: {
      const std::vector<P> up = {{0, -1}, {0.9, 0.8}, {0, 0.3}, {-0.9, 0.8}};
      s.table = polygonTable(rotated(up, code - 107));
      break;
    }
    case 111: s.table = polygonTable(regularPolygon(5, 0)); break;
    case 112: s.table = polygonTable(regularPolygon(5, k6)); break;
    case 113: s.table = polygonTable(regularPolygon(6, kPi / 6)); break;  // flat top
    case 114: s.table = polygonTable(regularPolygon(6, 0)); break;        // flat sides
    case 119: s.plain = 3; break;
    case 120: s.plain = 4; break;
    case 121: s.plain = 4; s.sx = 2; break;  // narrower than high
    case 122: s.table = polygonTable(lens(1, 0.55)); break;
    case 123: s.table = polygonTable(rotated(lens(1, 0.55), 1)); break;
    case 124: s.table = polygonTable(roundRect(1, 0.6, 0.3)); break;
    case 125: s.table = polygonTable(roundRect(0.6, 1, 0.3)); break;
    case 127: s.table = polygonTable(star(4, 0.4)); break;
    case 128: s.table = polygonTable(star(5, 0.45)); break;
    case 129: s.table = polygonTable(star(6, 0.5)); break;
    case 130: s.table = polygonTable(heart()); break;
    case 131: s.table = keyholeTable(); break;
    default: break;
  }
  return s;
}

Gauge irisGauge(int code, int w, int h) {
  auto s = std::make_shared<IrisShape>(irisShape(code));
  const double aspect = static_cast<double>(w) / h;
  return [s, aspect](double u, double v) -> double {
    double x = (2 * u - 1) * s->sx, y = (2 * v - 1) * s->sy;
    switch (s->plain) {
      case 1: return std::max(std::fabs(x), std::fabs(y));
      case 2: return std::fabs(x) + std::fabs(y);
      case 3: return std::hypot(x * aspect, y);
      case 4: return std::hypot(x, y);
      default: break;
    }
    const double a = clockAngle(x, y);
    const double pos = a / kTwoPi * kBins;
    const int i = std::min(kBins - 1, static_cast<int>(pos));
    const double t = pos - i;
    const double r = s->table[i] * (1 - t) + s->table[i + 1] * t;
    return std::hypot(x, y) / r;
  };
}

// ---------------------------------------------------------------- radial

Gauge radialGauge(int code, int w, int h) {
  const double W = w, H = h;
  // Pixel-true coordinates of (u, v) seen from a pivot at (pu, pv).
  auto at = [W, H](double u, double v, double pu, double pv, double& x, double& y) {
    x = (u - pu) * W;
    y = (v - pv) * H;
  };
  auto sweepFrom = [at](double pu, double pv, double start, bool cw, double span) -> Gauge {
    return [=](double u, double v) {
      double x, y;
      at(u, v, pu, pv, x, y);
      return std::min(swept(x, y, start, cw), span) / span;
    };
  };
  // Two gauges on two halves of the frame, chosen by `first`.
  auto split = [](std::function<bool(double, double)> first, Gauge a, Gauge b) -> Gauge {
    return [=](double u, double v) { return first(u, v) ? a(u, v) : b(u, v); };
  };
  auto top = [](double, double v) { return v < 0.5; };
  auto left = [](double u, double) { return u < 0.5; };
  switch (code) {
    case 201: return sweepFrom(0.5, 0.5, k12, true, kTwoPi);
    case 202: return sweepFrom(0.5, 0.5, k3, true, kTwoPi);
    case 203: return sweepFrom(0.5, 0.5, k6, true, kTwoPi);
    case 204: return sweepFrom(0.5, 0.5, k9, true, kTwoPi);
    case 205:
    case 206:
    case 207: {
      const double start = code == 206 ? k3 : k12;
      const double span = code == 207 ? kPi / 2 : kPi;
      return [=](double u, double v) {
        double x, y;
        at(u, v, 0.5, 0.5, x, y);
        return std::fmod(swept(x, y, start, true), span) / span;
      };
    }
    case 211:
    case 212:
    case 213:
    case 214: {
      const double from = (code == 211 || code == 213) ? k12 : k3;
      const bool twin = code >= 213;
      return [=](double u, double v) {
        double x, y;
        at(u, v, 0.5, 0.5, x, y);
        const double a = clockAngle(x, y);
        double d = angleBetween(a, from);
        if (twin) return std::min(d, angleBetween(a, from + kPi)) / (kPi / 2);
        return d / kPi;
      };
    }
    // A hand on an edge's midpoint sweeping clockwise across the frame.
    case 221: return sweepFrom(0.5, 0.0, k3, true, kPi);
    case 222: return sweepFrom(1.0, 0.5, k6, true, kPi);
    case 223: return sweepFrom(0.5, 1.0, k9, true, kPi);
    case 224: return sweepFrom(0.0, 0.5, k12, true, kPi);
    // Two hands on opposite midpoints, one half each: turning opposite ways (mirror images)
    // or the same way (each the other turned half a turn).
    case 225:
      return split(top, sweepFrom(0.5, 0.0, k3, true, kPi), sweepFrom(0.5, 1.0, k3, false, kPi));
    case 226:
      return split(left, sweepFrom(0.0, 0.5, k12, true, kPi), sweepFrom(1.0, 0.5, k12, false, kPi));
    case 227:
      return split(top, sweepFrom(0.5, 0.0, k3, true, kPi), sweepFrom(0.5, 1.0, k9, true, kPi));
    case 228:
      return split(left, sweepFrom(0.0, 0.5, k12, true, kPi), sweepFrom(1.0, 0.5, k6, true, kPi));
    // A fan on an edge's midpoint, opening both ways from the direction across the frame.
    case 231:
    case 232:
    case 233:
    case 234:
    case 235:
    case 236: {
      struct Fan {
        double pu, pv, dir;
      };
      static const std::map<int, Fan> fans = {{231, {0.5, 0.0, k6}}, {232, {1.0, 0.5, k9}},
                                              {233, {0.5, 1.0, k12}}, {234, {0.0, 0.5, k3}}};
      auto fan = [at](Fan f) -> Gauge {
        return [=](double u, double v) {
          double x, y;
          at(u, v, f.pu, f.pv, x, y);
          return std::min(angleBetween(clockAngle(x, y), f.dir), kPi / 2) / (kPi / 2);
        };
      };
      if (code == 235) return split(top, fan(fans.at(231)), fan(fans.at(233)));
      if (code == 236) return split(left, fan(fans.at(234)), fan(fans.at(232)));
      return fan(fans.at(code));
    }
    // Hands on the corners, sweeping a quarter turn, starting along the top or bottom edge.
    case 241: return sweepFrom(0.0, 0.0, k3, true, kPi / 2);
    case 242: return sweepFrom(0.0, 1.0, k3, false, kPi / 2);
    case 243: return sweepFrom(1.0, 1.0, k9, true, kPi / 2);
    case 244: return sweepFrom(1.0, 0.0, k9, false, kPi / 2);
    case 245:
      return split([](double u, double v) { return u + v < 1; },
                   sweepFrom(0.0, 0.0, k3, true, kPi / 2), sweepFrom(1.0, 1.0, k9, true, kPi / 2));
    case 246:
      return split([](double u, double v) { return v > u; },
                   sweepFrom(0.0, 1.0, k3, false, kPi / 2),
                   sweepFrom(1.0, 0.0, k9, false, kPi / 2));
    // Saloon doors: the two corners of one edge, each hand a quarter turn across its half.
    case 251:
      return split(left, sweepFrom(0.0, 0.0, k3, true, kPi / 2),
                   sweepFrom(1.0, 0.0, k9, false, kPi / 2));
    case 252:
      return split(top, sweepFrom(0.0, 0.0, k6, false, kPi / 2),
                   sweepFrom(0.0, 1.0, k12, true, kPi / 2));
    case 253:
      return split(left, sweepFrom(0.0, 1.0, k3, false, kPi / 2),
                   sweepFrom(1.0, 1.0, k9, true, kPi / 2));
    case 254:
      return split(top, sweepFrom(1.0, 0.0, k6, true, kPi / 2),
                   sweepFrom(1.0, 1.0, k12, false, kPi / 2));
    // Windshield: a hand at the centre of each half turning a full circle.
    case 261:
      return split(top, sweepFrom(0.5, 0.25, k3, true, kTwoPi),
                   sweepFrom(0.5, 0.75, k3, true, kTwoPi));
    case 262:
      return split(left, sweepFrom(0.25, 0.5, k12, true, kTwoPi),
                   sweepFrom(0.75, 0.5, k12, true, kTwoPi));
    case 263:
      return split(top, sweepFrom(0.5, 0.25, k12, true, kTwoPi),
                   sweepFrom(0.5, 0.75, k6, false, kTwoPi));
    case 264:
      return split(left, sweepFrom(0.25, 0.5, k9, true, kTwoPi),
                   sweepFrom(0.75, 0.5, k3, false, kTwoPi));
    default: return nullptr;
  }
}

// ---------------------------------------------------------------- matrix

constexpr int kCells = 8;

struct Cell {
  int x, y;
};
using Path = std::vector<Cell>;

// Row snake from the top-left: row 0 rightwards, row 1 leftwards, ...
Path rowSnake() {
  Path p;
  for (int y = 0; y < kCells; ++y)
    for (int i = 0; i < kCells; ++i) p.push_back({y % 2 ? kCells - 1 - i : i, y});
  return p;
}

Path columnSnake() {
  Path p;
  for (int x = 0; x < kCells; ++x)
    for (int i = 0; i < kCells; ++i) p.push_back({x, x % 2 ? kCells - 1 - i : i});
  return p;
}

// Snake along the anti-diagonals from the top-left corner.
Path diagonalSnake() {
  Path p;
  for (int d = 0; d <= 2 * (kCells - 1); ++d) {
    Path line;
    for (int x = 0; x <= d; ++x) {
      const int y = d - x;
      if (x < kCells && y < kCells) line.push_back({x, y});
    }
    if (d % 2) std::reverse(line.begin(), line.end());
    p.insert(p.end(), line.begin(), line.end());
  }
  return p;
}

// Inward spiral over the cells x0..x1, y0..y1 from `start`, first moving by (dx, dy), turning
// clockwise on screen or not when the way ahead is out or taken.
Path spiral(int x0, int y0, int x1, int y1, Cell start, int dx, int dy, bool clockwise) {
  Path p;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
  auto free = [&](int x, int y) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && !seen[(y - y0) * w + (x - x0)];
  };
  Cell c = start;
  for (int n = 0; n < w * h; ++n) {
    p.push_back(c);
    seen[(c.y - y0) * w + (c.x - x0)] = 1;
    if (!free(c.x + dx, c.y + dy)) {
      // Clockwise on screen (y downwards): right (1,0) -> down (0,1) -> left -> up.
      const int ndx = clockwise ? -dy : dy, ndy = clockwise ? dx : -dx;
      dx = ndx;
      dy = ndy;
    }
    c = {c.x + dx, c.y + dy};
  }
  return p;
}

Path mirrored(Path p, bool horizontal, bool vertical) {
  for (auto& c : p) {
    if (horizontal) c.x = kCells - 1 - c.x;
    if (vertical) c.y = kCells - 1 - c.y;
  }
  return p;
}

// Cell ranks of several paths run side by side: at each step every path takes its next cell
// not yet taken, so the paths share the grid and finish together.
struct CellPlan {
  std::array<int, kCells * kCells> rank{};
  std::array<int, kCells * kCells> length{};  // cells in the cell's path
  std::array<Cell, kCells * kCells> dir{};    // direction of travel through the cell
};

CellPlan race(const std::vector<Path>& paths) {
  CellPlan plan;
  std::array<int, kCells * kCells> owner;
  owner.fill(-1);
  std::vector<Path> taken(paths.size());
  std::vector<std::size_t> next(paths.size(), 0);
  int left = kCells * kCells;
  while (left > 0) {
    for (std::size_t k = 0; k < paths.size() && left > 0; ++k) {
      while (next[k] < paths[k].size()) {
        const Cell c = paths[k][next[k]++];
        if (owner[c.y * kCells + c.x] < 0) {
          owner[c.y * kCells + c.x] = static_cast<int>(k);
          taken[k].push_back(c);
          --left;
          break;
        }
      }
    }
  }
  for (const Path& p : taken) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Cell c = p[i];
      const Cell from = i > 0 ? p[i - 1] : c;
      const Cell to = i + 1 < p.size() ? p[i + 1] : c;
      Cell d = {to.x - from.x, to.y - from.y};
      if (i == 0 && p.size() > 1) d = {to.x - c.x, to.y - c.y};
      if (i + 1 == p.size() && p.size() > 1) d = {c.x - from.x, c.y - from.y};
      d = {(d.x > 0) - (d.x < 0), (d.y > 0) - (d.y < 0)};
      const int idx = c.y * kCells + c.x;
      plan.rank[idx] = static_cast<int>(i);
      plan.length[idx] = static_cast<int>(p.size());
      plan.dir[idx] = d;
    }
  }
  return plan;
}

std::vector<Path> matrixPaths(int code) {
  const int L = kCells - 1, H = kCells / 2;
  switch (code) {
    case 301: return {rowSnake()};
    case 302: return {columnSnake()};
    case 303: return {diagonalSnake()};
    case 304: return {mirrored(diagonalSnake(), true, false)};
    case 305: return {mirrored(diagonalSnake(), true, true)};
    case 306: return {mirrored(diagonalSnake(), false, true)};
    case 310: return {spiral(0, 0, L, L, {0, 0}, 1, 0, true)};
    case 311: return {spiral(0, 0, L, L, {L, 0}, 0, 1, true)};
    case 312: return {spiral(0, 0, L, L, {L, L}, -1, 0, true)};
    case 313: return {spiral(0, 0, L, L, {0, L}, 0, -1, true)};
    case 314: return {spiral(0, 0, L, L, {0, 0}, 0, 1, false)};
    case 315: return {spiral(0, 0, L, L, {L, 0}, -1, 0, false)};
    case 316: return {spiral(0, 0, L, L, {L, L}, 0, -1, false)};
    case 317: return {spiral(0, 0, L, L, {0, L}, 1, 0, false)};
    case 320: return {columnSnake(), mirrored(columnSnake(), true, false)};
    case 321: return {mirrored(columnSnake(), false, true), mirrored(columnSnake(), true, true)};
    case 322: return {columnSnake(), mirrored(columnSnake(), true, true)};
    case 323: return {mirrored(columnSnake(), false, true), mirrored(columnSnake(), true, false)};
    case 324: return {rowSnake(), mirrored(rowSnake(), false, true)};
    case 325: return {mirrored(rowSnake(), true, false), mirrored(rowSnake(), true, true)};
    case 326: return {rowSnake(), mirrored(rowSnake(), true, true)};
    case 327: return {mirrored(rowSnake(), true, false), mirrored(rowSnake(), false, true)};
    case 328:
      return {mirrored(diagonalSnake(), false, true), mirrored(diagonalSnake(), true, false)};
    case 329: return {diagonalSnake(), mirrored(diagonalSnake(), true, true)};
    // Two half-frame boxes, each filled by a spiral starting at the middle of one side.
    case 340:
      return {spiral(0, 0, H - 1, L, {H - 1, 0}, -1, 0, false),
              spiral(H, 0, L, L, {H, 0}, 1, 0, true)};
    case 341:
      return {spiral(0, 0, H - 1, L, {H - 1, L}, -1, 0, true),
              spiral(H, 0, L, L, {H, L}, 1, 0, false)};
    case 342:
      return {spiral(0, 0, L, H - 1, {0, H - 1}, 0, -1, true),
              spiral(0, H, L, L, {0, H}, 0, 1, false)};
    case 343:
      return {spiral(0, 0, L, H - 1, {L, H - 1}, 0, -1, false),
              spiral(0, H, L, L, {L, H}, 0, 1, true)};
    // One spiral per quadrant from the frame's corners, first along the sides or the tops.
    case 344:
      return {spiral(0, 0, H - 1, H - 1, {0, 0}, 0, 1, false),
              spiral(H, 0, L, H - 1, {L, 0}, 0, 1, true),
              spiral(0, H, H - 1, L, {0, L}, 0, -1, true),
              spiral(H, H, L, L, {L, L}, 0, -1, false)};
    case 345:
      return {spiral(0, 0, H - 1, H - 1, {0, 0}, 1, 0, true),
              spiral(H, 0, L, H - 1, {L, 0}, -1, 0, false),
              spiral(0, H, H - 1, L, {0, L}, 1, 0, false),
              spiral(H, H, L, L, {L, L}, -1, 0, true)};
    default: return {};
  }
}

Gauge matrixGauge(int code) {
  // Waterfalls: every column (or row) fills in turn, each starting when the one before is
  // half-way.
  constexpr double lag = kCells / 2.0, total = lag * (kCells - 1) + kCells;
  switch (code) {
    case 350:
    case 351:
      return [code](double u, double v) {
        const int c = std::min(kCells - 1, static_cast<int>(u * kCells));
        const int k = code == 350 ? c : kCells - 1 - c;
        return (k * lag + v * kCells) / total;
      };
    case 352:
    case 353:
      return [code](double u, double v) {
        const int r = std::min(kCells - 1, static_cast<int>(v * kCells));
        const double along = code == 352 ? u : 1 - u;
        return (r * lag + along * kCells) / total;
      };
    default: break;
  }
  const std::vector<Path> paths = matrixPaths(code);
  if (paths.empty()) return nullptr;
  auto plan = std::make_shared<CellPlan>(race(paths));
  return [plan](double u, double v) {
    const int cx = std::min(kCells - 1, static_cast<int>(u * kCells));
    const int cy = std::min(kCells - 1, static_cast<int>(v * kCells));
    const double lu = u * kCells - cx, lv = v * kCells - cy;
    const int idx = cy * kCells + cx;
    const Cell d = plan->dir[idx];
    const int n = std::abs(d.x) + std::abs(d.y);
    // The cell fills along the path's direction through it.
    const double f = n == 0 ? 0.5 : ((lu - 0.5) * d.x + (lv - 0.5) * d.y) / n + 0.5;
    return (plan->rank[idx] + f) / plan->length[idx];
  };
}

Gauge gaugeFor(int code, int w, int h) {
  if (contains(kWipeCodes, code)) return wipeGauge(code);
  if (contains(kIrisCodes, code)) return irisGauge(code, w, h);
  if (contains(kRadialCodes, code)) return radialGauge(code, w, h);
  if (contains(kMatrixCodes, code)) return matrixGauge(code);
  return nullptr;
}

std::mutex& rngMutex() {
  static std::mutex m;
  return m;
}
std::mt19937_64& rng() {
  static std::mt19937_64 g(std::random_device{}());
  return g;
}

int pickRandom(int code) {
  const std::vector<int>* list = nullptr;
  std::vector<int> all;
  switch (code) {
    case 501: list = &kWipeCodes; break;
    case 502: list = &kIrisCodes; break;
    case 503: list = &kRadialCodes; break;
    case 504: list = &kMatrixCodes; break;
    case 409:
      all = TransitionPatternCodes("");
      list = &all;
      break;
    default: return code;
  }
  std::lock_guard<std::mutex> lock(rngMutex());
  std::uniform_int_distribution<std::size_t> d(0, list->size() - 1);
  return (*list)[d(rng())];
}

}  // namespace

std::vector<int> TransitionPatternCodes(const std::string& family) {
  if (family == "Wipe") return kWipeCodes;
  if (family == "Iris") return kIrisCodes;
  if (family == "Radial") return kRadialCodes;
  if (family == "Matrix") return kMatrixCodes;
  if (!family.empty()) return {};
  std::vector<int> all;
  for (const auto* l : {&kWipeCodes, &kIrisCodes, &kRadialCodes, &kMatrixCodes})
    all.insert(all.end(), l->begin(), l->end());
  return all;
}

bool IsSMPTECode(int code) {
  return code == 409 || (code >= 501 && code <= 504) || contains(kWipeCodes, code) ||
         contains(kIrisCodes, code) || contains(kRadialCodes, code) ||
         contains(kMatrixCodes, code);
}

std::vector<std::uint16_t> TransitionThresholdMap(int code, int width, int height) {
  if (width < 1 || height < 1) return {};
  const Gauge g = gaugeFor(code, width, height);
  if (!g) return {};
  const std::size_t n = static_cast<std::size_t>(width) * height;
  std::vector<float> raw(n);
  std::vector<double> us(width);
  for (int x = 0; x < width; ++x) us[x] = (x + 0.5) / width;
  // A frame-sized map per wipe: its rows are computed over the workers, each band keeping its
  // own range; the gauges only read what they captured.
  const int bands = std::min(ParallelThreads(), height / 64 + 1);
  std::vector<float> los(static_cast<std::size_t>(bands), std::numeric_limits<float>::max());
  std::vector<float> his(static_cast<std::size_t>(bands), std::numeric_limits<float>::lowest());
  ParallelBands(bands, [&](int band) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(height) * band / bands);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(height) * (band + 1) / bands);
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (int y = y0; y < y1; ++y) {
      const double v = (y + 0.5) / height;
      float* row = raw.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        const float m = static_cast<float>(g(us[x], v));
        row[x] = m;
        lo = std::min(lo, m);
        hi = std::max(hi, m);
      }
    }
    los[static_cast<std::size_t>(band)] = lo;
    his[static_cast<std::size_t>(band)] = hi;
  });
  const float lo = *std::min_element(los.begin(), los.end());
  const float hi = *std::max_element(his.begin(), his.end());
  std::vector<std::uint16_t> map(n, 0);
  if (hi > lo) {
    const double scale = kMapTop / (static_cast<double>(hi) - lo);
    ParallelBands(bands, [&](int band) {
      const std::size_t i0 = n * static_cast<std::size_t>(band) / static_cast<std::size_t>(bands);
      const std::size_t i1 = n * static_cast<std::size_t>(band + 1) / static_cast<std::size_t>(bands);
      for (std::size_t i = i0; i < i1; ++i) {
        const double q = std::floor((raw[i] - lo) * scale);
        map[i] = static_cast<std::uint16_t>(std::clamp(q, 0.0, static_cast<double>(kMapTop)));
      }
    });
  }
  return map;
}

void SetEffectRandomSeed(std::uint64_t seed) {
  std::lock_guard<std::mutex> lock(rngMutex());
  rng().seed(seed);
}

QTEffect GetQTCrossFadeEffect() { return QTEffect(0); }

QTEffect GetQTSMPTEEffect(int code) { return QTEffect(IsSMPTECode(code) ? code : 0); }

// ---------------------------------------------------------------- sequences

namespace {

Picture blackPicture(int w, int h) {
  Picture p(w, h);
  if (p.IsNull()) return p;
  for (int y = 0; y < h; ++y) std::fill_n(p.ScanLine(y), w, 0xFF000000u);
  return p;
}

}  // namespace

QTEffectSequence::QTEffectSequence(const QTEffect& effect, const Picture& image1,
                                   const Picture& image2, int frames)
    : d_(std::make_shared<moviedetail::SequenceState>()) {
  d_->frames = std::max(0, frames);
  d_->pattern = effect.IsCrossFade() ? 0 : pickRandom(effect.Code());
  const Picture& ref = image1 ? image1 : image2;
  if (!ref) return;
  const int w = ref.Width(), h = ref.Height();
  d_->a = image1 ? image1 : blackPicture(w, h);
  if (!image2) {
    d_->b = blackPicture(w, h);
  } else if (image2.Width() != w || image2.Height() != h) {
    d_->b = Picture(w, h);
    if (d_->b) d_->b.Graphics().DrawPicture(image2, 0, 0, w, h, 0, 0, image2.Width(),
                                            image2.Height());
  } else {
    d_->b = image2;
  }
  if (!d_->a || !d_->b) {
    d_->a = Picture();
    d_->b = Picture();
    return;
  }
  if (d_->pattern != 0 && d_->frames > 0) d_->map = TransitionThresholdMap(d_->pattern, w, h);
}

void QTEffectSequence::SetFrame(int frame) {
  if (d_) d_->frame = frame;
}
int QTEffectSequence::Frame() const { return d_ ? d_->frame : 0; }
int QTEffectSequence::FrameCount() const { return d_ ? d_->frames : 0; }
int QTEffectSequence::PatternCode() const { return d_ ? d_->pattern : 0; }

Picture QTEffectSequence::Image() const {
  if (!d_ || !d_->a) return Picture();
  const int j = std::clamp(d_->frame, 0, d_->frames + 1);
  if (d_->image && d_->imageFrame == j) return d_->image;
  const double p = static_cast<double>(j) / (d_->frames + 1);
  const Picture& a = d_->a;
  const Picture& b = d_->b;
  const int w = a.Width(), h = a.Height();
  Picture out(w, h);
  if (!out) return Picture();
  // Rows are taken for writing here, once, so the bands below only touch pixels.
  std::vector<std::uint32_t*> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = out.ScanLine(y);
  if (d_->pattern == 0 || d_->map.empty()) {
    // Cross-fade: round(a (1 - p) + b p) per channel, in 1/256 steps, two channels at once.
    const std::uint32_t wb = static_cast<std::uint32_t>(std::lround(p * 256));
    const std::uint32_t wa = 256 - wb;
    moviedetail::ForFrameRows(h, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* ra = a.ScanLine(y);
        const std::uint32_t* rb = b.ScanLine(y);
        std::uint32_t* ro = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < w; ++x) {
          const std::uint32_t pa = ra[x], pb = rb[x];
          const std::uint32_t rbm =
              (((pa & 0xFF00FFu) * wa + (pb & 0xFF00FFu) * wb + 0x800080u) >> 8) & 0xFF00FFu;
          const std::uint32_t gm = (((pa & 0xFF00u) * wa + (pb & 0xFF00u) * wb + 0x8000u) >> 8) &
                                   0xFF00u;
          ro[x] = 0xFF000000u | rbm | gm;
        }
      }
    });
  } else {
    const std::uint32_t t = static_cast<std::uint32_t>(std::lround(p * 65535));
    moviedetail::ForFrameRows(h, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* ra = a.ScanLine(y);
        const std::uint32_t* rb = b.ScanLine(y);
        const std::uint16_t* rm = d_->map.data() + static_cast<std::size_t>(y) * w;
        std::uint32_t* ro = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < w; ++x) ro[x] = rm[x] < t ? rb[x] : ra[x];
      }
    });
  }
  d_->image = out;
  d_->imageFrame = j;
  return out;
}

}  // namespace fw
