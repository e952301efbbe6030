/*
 * Drives a toolkit tab widget whose pages are empty placeholders, with the chosen panel cached in
 * value_. Picks by the user through currentChanged and calls to SetValue both funnel into Picked.
 * Picked updates the cache, has every child control recompute its visibility, and raises Change.
 */
#include "framework/ui/TabPanel.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "framework/ui/UiInternal.h"

namespace fw {

namespace {
QTabWidget* Tabs(QWidget* w) { return static_cast<QTabWidget*>(w); }
}  // namespace

TabPanel::TabPanel(Window& owner, const std::string& name) : Control(owner, name, new QTabWidget) {
  Tabs(widget_)->setUsesScrollButtons(false);
  Tabs(widget_)->setElideMode(Qt::ElideNone);
  Tabs(widget_)->tabBar()->setExpanding(false);
  SetAcceptFocus(false);
  QObject::connect(Tabs(widget_), &QTabWidget::currentChanged, [this](int panel) { Picked(panel); });
}

void TabPanel::Append(const std::string& caption) {
  // Adding a page raises no Change. The current index is set back to value_ in case the toolkit
  // moved it.
  QSignalBlocker block(widget_);
  auto* page = new QWidget;
  Tabs(widget_)->addTab(page, detail::ToQ(caption));
  Tabs(widget_)->setCurrentIndex(value_);
}

void TabPanel::SetPanels(const std::vector<std::string>& captions) {
  // Adds after any panels already present; it does not replace them.
  for (const auto& c : captions) Append(c);
}

int TabPanel::PanelCount() const { return Tabs(widget_)->count(); }

std::string TabPanel::Caption(int panel) const {
  if (panel < 0 || panel >= PanelCount()) throw OutOfBoundsException("TabPanel::Caption: panel out of bounds");
  return detail::FromQ(Tabs(widget_)->tabText(panel));
}

void TabPanel::SetCaption(int panel, const std::string& caption) {
  if (panel < 0 || panel >= PanelCount()) throw OutOfBoundsException("TabPanel::SetCaption: panel out of bounds");
  Tabs(widget_)->setTabText(panel, detail::ToQ(caption));
}

void TabPanel::SetValue(int panel) {
  if (panel < 0 || panel >= PanelCount() || panel == value_) return;
  {
    QSignalBlocker block(widget_);
    Tabs(widget_)->setCurrentIndex(panel);
  }
  Picked(panel);
}

void TabPanel::Picked(int panel) {
  // The toolkit reports -1 when no tab is current; that is ignored, as is the panel already
  // cached.
  if (panel < 0 || panel == value_) return;
  value_ = panel;
  for (Control* child : Children()) child->UpdateShown();
  if (Change) detail::GuardedVoid("Change", Change);
}

void TabPanel::SetSmallTabs(bool small) {
  QFont f = widget_->font();
  // Only the size changes: 1.5 points under the application font, floored at 6. For example, 9
  // becomes 7.5 and 7 becomes 6. With small off, the control's own font is put back.
  if (small) f.setPointSizeF(std::max(6.0, QApplication::font().pointSizeF() - 1.5));
  Tabs(widget_)->tabBar()->setFont(f);
}

}  // namespace fw
