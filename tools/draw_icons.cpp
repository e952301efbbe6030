// Draws the program's ten pictures (src/app/resources/*.png). Not part of the build; run by hand:
//   g++ -std=c++20 -fPIC tools/draw_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icons src/app/resources
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QFont>
#include <cmath>
#include <functional>

// Icons are drawn in a 100x100 design space and scaled to their size. Colours never use pure
// white so that white can mean "transparent" once the picture is loaded on a white ground.
static const QColor kWhite(0xFD, 0xFD, 0xFD);
static const QColor kInk(0x2B, 0x33, 0x3D);
static const QColor kBlue(0x2F, 0x6F, 0xC9);
static const QColor kBlueDark(0x1D, 0x4E, 0x97);
static const QColor kOrange(0xE8, 0x82, 0x1E);

static QImage canvas(int size, const std::function<void(QPainter&)>& draw) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(size / 100.0, size / 100.0);
  draw(p);
  p.end();
  return img;
}

static void arrowArc(QPainter& p, bool clockwise) {
  // Three quarters of a circle from the bottom, over the top, ending on the left (counter-
  // clockwise) or on the right (clockwise) with the head pointing down along the motion.
  const double cx = 50, cy = 54, rad = 30;
  QPen pen(kBlue, 14, Qt::SolidLine, Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QRectF r(cx - rad, cy - rad, 2 * rad, 2 * rad);
  const double start = -90, span = clockwise ? -250 : 250;
  p.drawArc(r, int(start * 16), int(span * 16));
  const double a = (start + span) * M_PI / 180.0;
  QPointF end(cx + rad * std::cos(a), cy - rad * std::sin(a));
  QPointF d = clockwise ? QPointF(std::sin(a), std::cos(a)) : QPointF(-std::sin(a), -std::cos(a));
  QPointF n(-d.y(), d.x());
  QPolygonF head;
  head << end + d * 22 << end + n * 18 << end - n * 18;
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPolygon(head);
}

static void filmStrip(QPainter& p, QRectF r, QColor body) {
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawRoundedRect(r, 4, 4);
  // perforations
  p.setBrush(kWhite);
  const double hole = r.height() * 0.09;
  const int n = 6;
  for (int i = 0; i < n; ++i) {
    double x = r.left() + (i + 0.5) * r.width() / n - hole / 2;
    p.drawRoundedRect(QRectF(x, r.top() + hole * 0.6, hole, hole), 1, 1);
    p.drawRoundedRect(QRectF(x, r.bottom() - hole * 1.6, hole, hole), 1, 1);
  }
}

static void landscape(QPainter& p, QRectF r) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(0x7F, 0xC4, 0xF0));
  sky.setColorAt(1, QColor(0xCD, 0xEB, 0xFA));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(r);
  p.setBrush(QColor(0xF6, 0xC3, 0x2E));
  p.drawEllipse(QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.3), r.width() * 0.1,
                r.width() * 0.1);
  QPainterPath m;
  m.moveTo(r.left(), r.bottom());
  m.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.35);
  m.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7);
  m.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.55);
  m.lineTo(r.right(), r.bottom());
  m.closeSubpath();
  p.setBrush(QColor(0x3C, 0x8D, 0x4F));
  p.drawPath(m);
}

static void disc(QPainter& p, QRectF r, QColor tint) {
  QRadialGradient g(r.center(), r.width() / 2);
  g.setColorAt(0.0, QColor(0xE4, 0xE7, 0xEC));
  g.setColorAt(0.6, tint.lighter(150));
  g.setColorAt(1.0, QColor(0xB8, 0xBE, 0xC8));
  p.setPen(QPen(QColor(0x70, 0x78, 0x84), 2));
  p.setBrush(g);
  p.drawEllipse(r);
  p.setPen(QPen(QColor(0x90, 0x98, 0xA4), 1.5));
  p.setBrush(QColor(0xF0, 0xF2, 0xF5));
  p.drawEllipse(r.center(), r.width() * 0.14, r.width() * 0.14);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.center(), r.width() * 0.05, r.width() * 0.05);
}

static void note(QPainter& p, QPointF at, double s, QColor c) {
  // Two beamed quavers.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.save();
  p.translate(at);
  p.scale(s, s);
  p.drawEllipse(QRectF(0, 34, 14, 10));
  p.drawEllipse(QRectF(24, 28, 14, 10));
  p.drawRect(QRectF(11, 6, 3.5, 33));
  p.drawRect(QRectF(35, 0, 3.5, 33));
  QPolygonF beam;
  beam << QPointF(11, 6) << QPointF(38.5, 0) << QPointF(38.5, 8) << QPointF(11, 14);
  p.drawPolygon(beam);
  p.restore();
}

static void appIcon(QPainter& p) {
  // A photo over a film strip: photos becoming a movie.
  filmStrip(p, QRectF(6, 52, 88, 40), kInk);
  // frames in the strip
  p.setBrush(QColor(0x56, 0x63, 0x73));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(12 + i * 27.5, 61, 21, 22));
  p.save();
  p.translate(50, 40);
  p.rotate(-8);
  p.setPen(QPen(QColor(0x9A, 0xA3, 0xAE), 1));
  p.setBrush(kWhite);
  p.drawRect(QRectF(-34, -30, 68, 56));
  landscape(p, QRectF(-29, -25, 58, 42));
  p.restore();
  // play mark
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  p.drawEllipse(QPointF(78, 78), 16, 16);
  p.setBrush(kWhite);
  QPolygonF tri;
  tri << QPointF(73, 69) << QPointF(73, 87) << QPointF(88, 78);
  p.drawPolygon(tri);
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : ".";
  auto save = [&](const char* name, const QImage& img) { img.save(out + "/" + name + ".png"); };

  save("rotate_ccwmac", canvas(16, [](QPainter& p) { arrowArc(p, false); }));
  save("rotate_cwmac", canvas(16, [](QPainter& p) { arrowArc(p, true); }));

  save("quicktime", canvas(48, [](QPainter& p) {
    // a movie: film strip with a play button
    filmStrip(p, QRectF(4, 18, 92, 64), kInk);
    p.setBrush(QColor(0x56, 0x63, 0x73));
    p.drawRect(QRectF(10, 30, 80, 40));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(50, 50), 19, 19);
    p.setBrush(kWhite);
    QPolygonF tri;
    tri << QPointF(44, 39) << QPointF(44, 61) << QPointF(62, 50);
    p.drawPolygon(tri);
  }));

  save("cdaudio_mount", canvas(32, [](QPainter& p) {
    disc(p, QRectF(4, 4, 92, 92), QColor(0xC8, 0xA8, 0xE8));
    note(p, QPointF(26, 22), 1.2, kBlueDark);
  }));

  save("dvd_video", canvas(48, [](QPainter& p) {
    disc(p, QRectF(4, 4, 92, 92), QColor(0xA8, 0xC8, 0xF0));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueDark);
    p.drawRoundedRect(QRectF(14, 60, 72, 26), 6, 6);
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(QRectF(14, 60, 72, 26), Qt::AlignCenter, "DVD");
  }));

  QImage icon = canvas(128, appIcon);
  save("appleicon128x128", icon);
  // The mask: black where the icon is opaque, white where it is not, grey on the edges.
  QImage mask(128, 128, QImage::Format_RGB32);
  for (int y = 0; y < 128; ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
    QRgb* d = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < 128; ++x) {
      int g = 255 - qAlpha(s[x]);
      d[x] = qRgb(g, g, g);
    }
  }
  save("appleicon128x128masque", mask);

  save("runmask", canvas(16, [](QPainter& p) {
    // title format: a letter T with a colour bar
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(14, 8, 72, 16));
    p.drawRect(QRectF(40, 8, 20, 66));
    p.setBrush(kOrange);
    p.drawRect(QRectF(10, 82, 80, 12));
  }));

  save("disquecopy", canvas(40, [](QPainter& p) {
    // two photos, one copied over the other
    for (int i = 0; i < 2; ++i) {
      QRectF r(8 + i * 24, 10 + i * 22, 60, 56);
      p.setPen(QPen(QColor(0x8A, 0x93, 0x9E), 2));
      p.setBrush(kWhite);
      p.drawRect(r);
      landscape(p, r.adjusted(5, 5, -5, -5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    QPolygonF arrow;
    arrow << QPointF(6, 80) << QPointF(22, 80) << QPointF(22, 72) << QPointF(36, 86)
          << QPointF(22, 100) << QPointF(22, 92) << QPointF(6, 92);
    p.drawPolygon(arrow);
  }));

  save("makefilm64x64", canvas(64, [](QPainter& p) {
    // a film strip going into a file: the encoded movie
    p.setPen(QPen(QColor(0x8A, 0x93, 0x9E), 2));
    p.setBrush(kWhite);
    QPainterPath page;
    page.moveTo(40, 6);
    page.lineTo(80, 6);
    page.lineTo(94, 20);
    page.lineTo(94, 94);
    page.lineTo(40, 94);
    page.closeSubpath();
    p.drawPath(page);
    p.save();
    p.translate(6, 30);
    filmStrip(p, QRectF(0, 0, 60, 40), kInk);
    p.setBrush(QColor(0x56, 0x63, 0x73));
    p.drawRect(QRectF(6, 9, 48, 22));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF arrow;
    arrow << QPointF(58, 72) << QPointF(72, 72) << QPointF(72, 64) << QPointF(86, 78)
          << QPointF(72, 92) << QPointF(72, 84) << QPointF(58, 84);
    p.drawPolygon(arrow);
  }));
  return 0;
}
