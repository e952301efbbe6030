// Painting the photo list: rows drawn by a cell-paint handler that scales a 360-pixel
// thumbnail into each row and writes five caption lines, as the photo list does.

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <cstdlib>
#include <string>

#include "framework/ui/Application.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/Window.h"

namespace {

// A window that is never shown and only hosts the list; painting is forced by grabbing the
// viewport, not by showing it.
class BenchWindow : public fw::Window {
 public:
  BenchWindow() {
    SetSize(765, 680);
    SetVisibleAtOpen(false);
  }
};

// Nine bands of 30 pixels, coloured from `i`, so each row's thumbnail differs from its
// neighbours'.
fw::Picture Thumbnail(int i) {
  fw::Picture p(360, 270);
  fw::Graphics g = p.Graphics();
  for (int y = 0; y < 270; y += 30) {
    g.SetForeColor(fw::RGB((i * 37 + y) & 255, (y * 3) & 255, (i * 11) & 255));
    g.FillRect(0, y, 360, 30);
  }
  return p;
}

// range(0) is the row height; 300 rows, each with a checked checkbox and its thumbnail stored as
// the cell tag that the paint handler reads back.
void PaintVisibleRows(benchmark::State& state) {
  BenchWindow w;
  auto& list = w.AddControl<fw::ListBox>("Listbox1");
  list.SetBounds(15, 77, 387, 279);
  list.SetDefaultRowHeight(static_cast<int>(state.range(0)));
  for (int i = 0; i < 300; ++i) {
    list.AddRow("");
    list.SetCellType(i, 0, fw::ListBox::TypeCheckbox);
    list.SetCellCheck(i, 0, true);
    list.SetCellTag(i, 0, Thumbnail(i));
  }
  list.CellTextPaint = [&list](fw::Graphics& g, int row, int, int, int) {
    const fw::Picture& thumb = list.CellTag(row, 0).As<fw::Picture>();
    const int h = list.DefaultRowHeight();
    const int w = list.Width();
    g.SetForeColor(0);
    g.FillRect(0, 0, w, h);
    const double r = static_cast<double>(thumb.Width()) / thumb.Height();
    // The thumbnail is scaled to the row height and centred in a column 2h wide: with h = 64 and
    // 360 x 270, r = 1.333, width 85 and x = (128 - 85.3) / 2 = 21.
    g.DrawPicture(thumb, static_cast<int>((2 * h - h * r) / 2), 0, static_cast<int>(h * r), h, 0, 0, thumb.Width(),
                  thumb.Height());
    g.SetTextSize(9);
    g.SetForeColor(fw::RGB(255, 255, 180));
    g.FillRect(2 * h, 0, w - 2 * h + 10, h);
    for (int k = 1; k <= 5; ++k) {
      g.SetForeColor(k == 1 ? fw::RGB(255, 0, 0) : 0);
      g.DrawString("Durée : 00:00:04:00 (100) ligne " + std::to_string(k), 2 * h + 10, k * g.TextHeight());
    }
    return false;
  };
  auto* area = static_cast<QAbstractScrollArea*>(list.Widget());
  QWidget* viewport = area->viewport();
  int step = 0;
  for (auto _ : state) {
    // Scroll a little each time so that the rows drawn change, then paint the whole view.
    QScrollBar* bar = area->verticalScrollBar();
    // The step of 97 moves the visible rows on each iteration; max(1, ...) avoids a modulo by zero
    // when every row fits and the bar's maximum is 0.
    bar->setValue((step++ * 97) % std::max(1, bar->maximum()));
    // grab() paints the viewport into a pixmap, running the handler for each visible row.
    QPixmap shot = viewport->grab();
    benchmark::DoNotOptimize(shot);
  }
  // The list's height of 279 over the row height: 279 / 64 gives about 4.4 rows.
  state.counters["rows_visible"] = static_cast<double>(279) / list.DefaultRowHeight();
}
BENCHMARK(PaintVisibleRows)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fw::Application app(argc, argv);
  app.Start();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
