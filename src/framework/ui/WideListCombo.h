#pragma once

// Layer-internal: the toolkit's combo box whose opened list is as wide as its longest entry,
// wider than the control when it must, so that no entry is cut. Closed, it shows a chosen text
// too wide for its face shortened with "…", and the whole text as its tool tip (unless it has
// a tool tip of its own).

#include <QComboBox>

namespace fw::detail {

class WideListCombo : public QComboBox {
 public:
  WideListCombo() = default;
  void showPopup() override;
  // The chosen text as the face shows it, and what resting the pointer on it shows.
  QString FaceText() const;
  QString ToolTipText() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  int FaceRoom() const;
};

}  // namespace fw::detail
