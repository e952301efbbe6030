#pragma once

// Layer-internal helpers of the user-interface part of the framework. Program code never
// includes this header: it brings in Qt.

#include <QImage>
#include <QString>

#include <exception>
#include <string>
#include <vector>
#include <utility>

#include "framework/core/Picture.h"
#include "framework/ui/Application.h"

namespace fw::detail {

inline QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toStdString(); }

// Splits a design-time row list ("a\rb\r\nc") into its rows; a final line end adds no row.
inline std::vector<std::string> SplitInitialRows(const std::string& rows) {
  std::vector<std::string> out;
  std::string line;
  for (size_t i = 0; i <= rows.size(); ++i) {
    char c = i < rows.size() ? rows[i] : '\n';
    if (c == '\r' || c == '\n') {
      if (i < rows.size() || !line.empty()) out.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < rows.size() && rows[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  return out;
}

// Runs program code called from the platform's event delivery. No exception may travel back
// into the toolkit: it is reported, and `fallback` is returned instead.
template <class R, class F>
R Guarded(const char* where, R fallback, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (...) {
    Application::ReportException(where, std::current_exception());
    return fallback;
  }
}

template <class F>
void GuardedVoid(const char* where, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    Application::ReportException(where, std::current_exception());
  }
}

// The picture as shown on screen: its mask, if any, becomes transparency (black opaque, white
// transparent). A null image for a null picture.
QImage ShownImage(const Picture& picture);

// Window bookkeeping shared by Application and Window.
void OpenPendingWindows();
bool CloseAllWindows();
void DestroyLayerWindows();


}  // namespace fw::detail
