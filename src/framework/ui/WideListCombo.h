#pragma once

// Layer-internal: the toolkit's combo box whose opened list is as wide as its longest entry,
// wider than the control when it must, so that no entry is cut.

#include <QComboBox>

namespace fw::detail {

class WideListCombo : public QComboBox {
 public:
  WideListCombo() = default;
  void showPopup() override;
};

}  // namespace fw::detail
