/*
 * Implements the base control by owning its Qt widget, parenting it to the owning window's content
 * widget and mirroring the control's bounds, visibility, enabled state, font and tooltip onto it.
 * A Filter object is installed on the widget and on each part added through WatchWidget, and it
 * sends every watched Qt event to HandleEvent. HandleEvent turns focus, enter/leave, mouse, key
 * and contextual-menu events into calls of the public handler members. SetParent and the
 * destructor keep the parent and children pointers consistent from both ends. UpdateShown and
 * UpdateEnabled walk that tree downward, so a change on a container reaches every descendant.
 */
#include "framework/ui/Control.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "framework/ui/KeyText.h"
#include "framework/ui/UiInternal.h"
#include "framework/ui/Window.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

// Bridges Qt's event filtering to the control by forwarding each event of the widget or a watched
// part to HandleEvent, whose result decides whether Qt stops the event there.
struct Control::Filter : QObject {
  explicit Filter(Control& c) : control(c) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return control.HandleEvent(watched, event); }
  Control& control;
};

// The widget starts at the default bounds (left 0, top 0, 80 by 22) until the window's code sets
// its own; a null widget skips all of this and leaves only the bookkeeping.
Control::Control(Window& owner, const std::string& name, QWidget* widget)
    : widget_(widget), owner_(owner), name_(name), filter_(std::make_unique<Filter>(*this)) {
  if (widget_) {
    widget_->setParent(owner.ContentWidget());
    widget_->setObjectName(ToQ(name));
    widget_->setGeometry(left_, top_, width_, height_);
    widget_->installEventFilter(filter_.get());
    widget_->show();
  }
}

// Unlinks the control from both ends of the tree, removing it from the parent's children and
// leaving each child parentless without deleting it; the filter is taken off before the widget is
// deleted, while filter_ itself still exists.
Control::~Control() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  for (Control* child : children_) child->parent_ = nullptr;
  if (widget_) {
    widget_->removeEventFilter(filter_.get());
    delete widget_;
  }
}

// Null parts are ignored; one filter serves every part, so HandleEvent tells them apart by its
// watched argument.
void Control::WatchWidget(QObject* part) {
  if (part) part->installEventFilter(filter_.get());
}

// The new widget takes the name, tooltip, focus policy and stacking place of the old one before
// the old is deleted; font, geometry, visibility and enabled state are then reapplied from the
// control's stored fields.
void Control::ReplaceWidget(QWidget* widget) {
  QWidget* old = widget_;
  widget_ = widget;
  widget_->setParent(owner_.ContentWidget());
  widget_->setObjectName(ToQ(name_));
  widget_->installEventFilter(filter_.get());
  widget_->setToolTip(ToQ(helpTag_));
  if (old) {
    widget_->setFocusPolicy(old->focusPolicy());
    widget_->stackUnder(old);
    old->removeEventFilter(filter_.get());
    delete old;
  }
  ApplyFont();
  SetBounds(left_, top_, width_, height_);
  UpdateShown();
  UpdateEnabled();
}

// Negative sizes are clamped to 0, so SetBounds(5, 5, -10, 30) stores width 0; the bounds are
// stored even without a widget, and FrameWidget rather than widget_ is moved, so a subclass can
// place an outer frame.
void Control::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (QWidget* frame = FrameWidget()) frame->setGeometry(left_, top_, width_, height_);
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateEnabled();
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  UpdateShown();
}

// Walks up the parent chain: the control is hidden if it or any ancestor is hidden; under a
// container whose CurrentPanel is 0 or more, a control on panel 2 while panel 1 is current is
// hidden, and a panel index of -1 shows on every panel.
bool Control::Shown() const {
  if (!visible_) return false;
  if (!parent_) return true;
  if (!parent_->Shown()) return false;
  int current = parent_->CurrentPanel();
  return current < 0 || panelIndex_ < 0 || panelIndex_ == current;
}

// Same upward walk as Shown: a disabled ancestor disables all its descendants without touching
// their own enabled_ flag.
bool Control::EffectiveEnabled() const { return enabled_ && (!parent_ || parent_->EffectiveEnabled()); }

// Recurses down the tree because a child's Shown depends on its parent's; UpdateEnabled does the
// same for the enabled state.
void Control::UpdateShown() {
  if (QWidget* frame = FrameWidget()) frame->setVisible(Shown());
  for (Control* child : children_) child->UpdateShown();
}

void Control::UpdateEnabled() {
  if (QWidget* frame = FrameWidget()) frame->setEnabled(EffectiveEnabled());
  for (Control* child : children_) child->UpdateEnabled();
}

void Control::SetHelpTag(const std::string& text) {
  helpTag_ = text;
  if (widget_) widget_->setToolTip(ToQ(text));
}

void Control::SetTextFont(const std::string& font) {
  textFont_ = font;
  ApplyFont();
}
void Control::SetTextSize(double size) {
  textSize_ = size;
  ApplyFont();
}
void Control::SetBold(bool bold) {
  bold_ = bold;
  ApplyFont();
}
void Control::SetItalic(bool italic) {
  italic_ = italic;
  ApplyFont();
}
void Control::SetUnderline(bool underline) {
  underline_ = underline;
  ApplyFont();
}

// Starts from the application font each time, so clearing a setting (size 0, bold off) returns to
// the default; an empty name, "System" and "SmallSystem" all keep the default family.
void Control::ApplyFont() {
  if (!widget_) return;
  QFont f = QApplication::font();
  if (!textFont_.empty() && textFont_ != "System" && textFont_ != "SmallSystem") f.setFamily(ToQ(textFont_));
  if (textSize_ > 0) f.setPointSizeF(textSize_);
  f.setBold(bold_);
  f.setItalic(italic_);
  f.setUnderline(underline_);
  widget_->setFont(f);
}

// Detaches from the old parent's children before attaching, so the control sits in at most one
// children list; setting the same parent again moves it to the end of that list. The whole
// subtree's shown and enabled state is recomputed at the end.
void Control::SetParent(Control* parent, int panelIndex) {
  if (parent == this) throw std::invalid_argument("a control cannot be its own parent");
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  panelIndex_ = panelIndex;
  if (parent_) parent_->children_.push_back(this);
  // Above its container, whatever the order of creation.
  if (QWidget* frame = FrameWidget()) frame->raise();
  UpdateShown();
  UpdateEnabled();
}

// Strong focus takes the focus by both click and Tab; refusing focus turns off both.
void Control::SetAcceptFocus(bool accept) {
  acceptFocus_ = accept;
  if (widget_) widget_->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

void Control::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::Refresh() {
  if (widget_) widget_->update();
}

void Control::UpdateNow() {
  if (widget_) widget_->repaint();
}

// With no handler or an empty key, the key goes on to the widget; otherwise the handler runs
// through detail::Guarded with false as its fallback result.
bool Control::FireKeyDown(const std::string& key) {
  if (!KeyDown || key.empty()) return false;
  return detail::Guarded("KeyDown", false, [&] { return KeyDown(key); });
}

// The handler fills a fresh root menu. If it returns true, it showed a menu itself and nothing
// more happens; otherwise the built menu pops up at the global position.
bool Control::FireContextMenu(int x, int y, int globalX, int globalY) {
  if (!ConstructContextualMenu) return false;
  MenuItemPtr root = MenuItem::New("ContextualMenu");
  bool handled = detail::Guarded("ConstructContextualMenu", false,
                                 [&] { return ConstructContextualMenu(*root, x, y); });
  if (handled) return true;
  // An empty root lets the event go on to the widget.
  if (root->Count() == 0) return false;
  MenuItemPtr chosen = ContextMenu::Popup(*root, globalX, globalY);
  // Dismissing the popup without a choice still counts as handled.
  if (!chosen) return true;
  bool done = false;
  // The chosen item goes to ContextualMenuAction first; the item's own Choose runs only when that
  // handler is absent or returns false.
  if (ContextualMenuAction)
    done = detail::Guarded("ContextualMenuAction", false, [&] { return ContextualMenuAction(*chosen); });
  // A menu-bar item chosen here runs its own command afterwards, as from the menu bar.
  if (!done) chosen->Choose();
  return true;
}

// Returns true only where the control consumed the event: a MouseDown that took the mouse, the
// drag and release that follow it, a swallowed key, or a handled contextual menu; every other case
// returns false so Qt's own handling runs.
bool Control::HandleEvent(QObject* watched, QEvent* event) {
  QWidget* part = qobject_cast<QWidget*>(watched);
  // Positions arrive in the watched part's coordinates and are mapped to widget_, so handlers get
  // control coordinates; for example, a click at (3, 4) in a viewport placed at (1, 1) inside the
  // widget becomes (4, 5).
  auto toControl = [&](const QPointF& p) {
    QPoint local = p.toPoint();
    if (part && widget_ && part != widget_) local = part->mapTo(widget_, local);
    return local;
  };
  switch (event->type()) {
    case QEvent::FocusIn:
      // focused_ keeps focus moving between parts of the same control from firing GotFocus twice.
      if (!focused_) {
        focused_ = true;
        if (GotFocus) detail::GuardedVoid("GotFocus", GotFocus);
      }
      return false;
    case QEvent::FocusOut: {
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      // The window losing activation or a popup opening (a combo box's list) is no loss of
      // focus for the program: the control has it again when the window comes back.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      QWidget* now = QApplication::focusWidget();
      // Focus moving to another part of the same control, such as its line edit or list view, is
      // not a loss.
      if (now && widget_ && (now == widget_ || widget_->isAncestorOf(now))) return false;
      // Nor is the focus going into an open popup (the list a combo box opens hands the focus
      // to its view with no popup reason).
      QWidget* popup = QApplication::activePopupWidget();
      if (popup && (!now || popup == now || popup->isAncestorOf(now))) return false;
      if (focused_) {
        focused_ = false;
        if (LostFocus) detail::GuardedVoid("LostFocus", LostFocus);
      }
      return false;
    }
    case QEvent::Enter:
      // Only crossings of the control's own widget count; entering or leaving an inner part fires
      // nothing.
      if (part == widget_ && MouseEnter) detail::GuardedVoid("MouseEnter", MouseEnter);
      return false;
    case QEvent::Leave:
      // Opening a popup's list takes the pointer over the list: it has not left the control.
      if (auto* combo = qobject_cast<QComboBox*>(widget_); combo && combo->view() && combo->view()->isVisible())
        return false;
      if (part == widget_ && MouseExit) detail::GuardedVoid("MouseExit", MouseExit);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Only the left button reaches MouseDown, and a double click arrives as a second MouseDown.
      if (me->button() != Qt::LeftButton || !MouseDown) return false;
      QPoint p = toControl(me->position());
      if (detail::Guarded("MouseDown", false, [&] { return MouseDown(p.x(), p.y()); })) {
        // Setting mouseCaptured_ here routes the following moves to MouseDrag and the release to
        // MouseUp, and swallows them; the release clears it.
        mouseCaptured_ = true;
        return true;
      }
      return false;
    }
    case QEvent::MouseMove:
      if (mouseCaptured_) {
        QPoint p = toControl(static_cast<QMouseEvent*>(event)->position());
        if (MouseDrag) detail::GuardedVoid("MouseDrag", [&] { MouseDrag(p.x(), p.y()); });
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      if (mouseCaptured_) {
        mouseCaptured_ = false;
        QPoint p = toControl(static_cast<QMouseEvent*>(event)->position());
        if (MouseUp) detail::GuardedVoid("MouseUp", [&] { MouseUp(p.x(), p.y()); });
        return true;
      }
      return false;
    case QEvent::KeyPress:
      return FireKeyDown(KeyText(*static_cast<QKeyEvent*>(event)));
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      QPoint p = toControl(QPointF(ce->pos()));
      // The global position is passed separately because the popup is placed on the screen, while
      // the handler gets control coordinates.
      return FireContextMenu(p.x(), p.y(), ce->globalPos().x(), ce->globalPos().y());
    }
    default:
      return false;
  }
}

}  // namespace fw
