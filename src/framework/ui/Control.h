#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Picture.h"
#include "framework/ui/MenuItem.h"

class QEvent;
class QObject;
class QWidget;

namespace fw {

class Window;

// Base of every control. A control belongs to one window, which knows it by its name; its
// geometry is in the window's coordinates, whatever its parent.
//
// Parents: a control may stand on a group box or on a tab panel (with the panel index, counted
// from 0, of the tab it is on). It shows only while its own Visible is set, its parent shows and,
// on a tab panel, its tab is the current one; it is enabled only while its parent is.
//
// Events are public function members, bound by the window that creates the control, e.g.
//   Control<PopupMenu>("PopupMenu2").Change = [this] { PopupMenu2_Change(); };
// A handler with a Boolean result returns true when it handled the event itself, and false to
// let the control's own handling go on. An exception that leaves a handler is reported and
// goes no further.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Window& Owner() const { return owner_; }
  // Readable class name ("PopupMenu"), used in lookup errors.
  virtual const char* ClassName() const = 0;

  // Geometry in window coordinates.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  void SetBounds(int left, int top, int width, int height);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Whether the control really shows now (its parents and tab taken into account).
  bool Shown() const;
  bool EffectiveEnabled() const;

  const std::string& HelpTag() const { return helpTag_; }
  void SetHelpTag(const std::string& text);

  // Font: "System" or "" is the default font; size in points, 0 the default size.
  const std::string& TextFont() const { return textFont_; }
  void SetTextFont(const std::string& font);
  double TextSize() const { return textSize_; }
  void SetTextSize(double size);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  bool Italic() const { return italic_; }
  void SetItalic(bool italic);
  bool Underline() const { return underline_; }
  void SetUnderline(bool underline);

  Control* Parent() const { return parent_; }
  int PanelIndex() const { return panelIndex_; }
  // `panelIndex` counts from 0; -1 for a parent that is not a tab panel.
  void SetParent(Control* parent, int panelIndex = -1);
  const std::vector<Control*>& Children() const { return children_; }

  // Whether the control takes the keyboard focus (by click or Tab).
  bool AcceptFocus() const { return acceptFocus_; }
  void SetAcceptFocus(bool accept);
  void SetFocus();
  bool HasFocus() const { return focused_; }
  // Asks for a repaint when next possible; UpdateNow repaints at once.
  virtual void Refresh();
  void UpdateNow();

  // Events shared by the controls.
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  // Position in the control's coordinates. Returning true takes the mouse: the control's own
  // handling of the click is skipped and MouseDrag/MouseUp follow.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseDrag;
  std::function<void(int x, int y)> MouseUp;
  // The key as one character (UTF-8); Return and Enter give "\r", Tab "\t", Escape "\x1b",
  // Backspace "\b", Delete "\x7f", arrows left/right/up/down "\x1c"/"\x1d"/"\x1e"/"\x1f".
  // Returning true swallows the key.
  std::function<bool(const std::string& key)> KeyDown;
  // Fill `base` with the entries of the contextual menu at (x, y) in control coordinates; the
  // menu shows when `base` has entries. Returning true means the handler showed a menu itself.
  std::function<bool(MenuItem& base, int x, int y)> ConstructContextualMenu;
  // The entry chosen in that menu. Returning false lets a menu-bar item run its menu command.
  std::function<bool(MenuItem& item)> ContextualMenuAction;

  // Layer-internal.
  QWidget* Widget() const { return widget_; }
  virtual bool HandleEvent(QObject* watched, QEvent* event);
  void UpdateShown();
  void UpdateEnabled();

 protected:
  // `widget` may be null for controls that show nothing (a timer).
  Control(Window& owner, const std::string& name, QWidget* widget);
  // Routes the focus, mouse, key and contextual-menu events of a part of the control
  // (a list's viewport, a combo box's line edit) to the control.
  void WatchWidget(QObject* part);
  // Puts `widget` in place of the present one (same name, bounds, state) and deletes the old.
  void ReplaceWidget(QWidget* widget);
  void ApplyFont();
  // The widget whose position and size follow the control's bounds.
  virtual QWidget* FrameWidget() const { return widget_; }
  // A container changed its current panel, visibility or enabled state.
  virtual int CurrentPanel() const { return -1; }
  bool FireKeyDown(const std::string& key);
  bool FireContextMenu(int x, int y, int globalX, int globalY);

  QWidget* widget_;

 private:
  friend class Window;
  struct Filter;

  Window& owner_;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 80, height_ = 22;
  bool enabled_ = true;
  bool visible_ = true;
  bool focused_ = false;
  bool mouseCaptured_ = false;
  bool acceptFocus_ = true;
  std::string helpTag_;
  std::string textFont_ = "System";
  double textSize_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false;
  Control* parent_ = nullptr;
  int panelIndex_ = -1;
  std::vector<Control*> children_;
  std::unique_ptr<Filter> filter_;
};

}  // namespace fw
