#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/Errors.h"
#include "framework/ui/Control.h"
#include "framework/ui/MenuItem.h"

class QWidget;

namespace fw {

// A window with its controls. A program window derives from it and overrides the construction
// steps and events it needs:
//
//   class Apropos : public fw::Window {
//    public:
//     static Apropos& instance() { return fw::Window::Implicit<Apropos>(); }
//    protected:
//     void Layout() override { SetTitle("A propos de Maravel"); SetSize(460, 190); }
//     void CreateControls() override {
//       auto& label = AddControl<fw::StaticText>("StaticText2");
//       label.SetBounds(162, 113, 217, 20);
//       label.MouseDown = [this](int x, int y) { return StaticText2_MouseDown(x, y); };
//     }
//     void Event_Open() override { ... }
//   };
//
// Implicit<W>() returns the window of class W that exists, or makes one: it constructs it,
// runs Layout, CreateControls and AddMenuHandlers (Construct), and raises its open event
// (at once, or when the application starts if it has not yet). A window made that way belongs
// to the layer: once closed it is destroyed on the next pass of the event loop, and the next
// Implicit<W>() makes a new one.
//
// Controls are found by name with a checked conversion: Control<PopupMenu>("PopupMenu2")
// throws NilObjectException for an unknown name and TypeMismatchException for a control of
// another class.
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  template <class W>
  static W& Implicit() {
    if (Window* existing = FindImplicit(typeid(W))) return static_cast<W&>(*existing);
    W* w = new W();
    w->ownedByLayer_ = true;
    RegisterImplicit(typeid(W), w);
    try {
      w->Construct();
    } catch (...) {
      delete w;  // a window that could not be built is not left behind half made
      throw;
    }
    w->Open();
    return *w;
  }
  // The implicit window of class W if one exists, else null (never creates one).
  template <class W>
  static W* ExistingImplicit() {
    return static_cast<W*>(FindImplicit(typeid(W)));
  }

  // Construction steps and events. Construct runs Layout, CreateControls, OrderFocusByPlace
  // (every window's Tab goes in reading order) and AddMenuHandlers.
  void Construct();
  // Raises Event_Open once; before the application has started, when it starts.
  void Open();
  bool IsOpen() const { return opened_; }
  virtual void Event_Open() {}
  // Returning true keeps the window open.
  virtual bool CancelClose() { return false; }
  virtual void Event_Close() {}
  // A key pressed while the window is active that no control used, as the text that KeyDown
  // handlers receive ("\x1b" Escape). Returning false lets the window go on: Return and
  // Escape then press the default and the cancel button.
  virtual bool Event_KeyDown(const std::string& /*key*/) { return false; }

  // Design.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);
  int Left() const;
  int Top() const;
  void SetPosition(int left, int top);
  bool Resizable() const { return resizable_; }
  void SetResizable(bool resizable);
  void SetCloseButton(bool on);
  void SetMinimizeButton(bool on);
  void SetMaximizeButton(bool on);
  // Whether the window shows itself once opened (true by default; dialogs shown with
  // ShowModal set it or not, it makes no difference to them).
  void SetVisibleAtOpen(bool visible) { visibleAtOpen_ = visible; }
  // The menu bar shown in this window (not owned); null for none.
  void SetMenuBar(MenuBar* bar);
  MenuBar* GetMenuBar() const { return menuBar_; }
  // The item of this name anywhere in the window's menu bar; NilObjectException without a bar
  // or such an item.
  MenuItemPtr MenuItemNamed(const std::string& name) const;

  // Showing and closing.
  void Show();
  // Shows the window modal to the whole application and returns once it is closed. In tests
  // the dialog script answers it (DialogAnswer::InWindow). Unless its open event put the focus
  // somewhere, the keyboard goes to its first field: the enabled text field nearest the top
  // left corner, or failing one the first popup.
  void ShowModal();
  void Hide();
  // Raises CancelClose, then Event_Close, and closes the window; ends ShowModal.
  void Close();
  bool Visible() const;
  bool IsModal() const { return modal_; }
  bool IsClosed() const { return closed_; }
  // Makes this the active window (so that focus changes take effect at once).
  void Activate();
  // A key typed by the user, delivered as the keyboard delivers it: to the control of this
  // window that has the focus, then to the window (Event_KeyDown) when the control did not use
  // it. `key` is the text that KeyDown handlers receive ("\x1b" Escape, "\r" Return, "a").
  // Returns whether something used the key.
  bool TypeKey(const std::string& key);
  // Gives the keyboard focus to the window itself: the control that had it loses it.
  void SetFocus();
  // Makes the Tab key go through the controls in reading order rather than in their order of
  // creation: within each container (the window, a group box, each page of a tab panel), row
  // by row from the top, left to right within a row, a container's own controls right after
  // it. Controls side by side count as one row when each one's middle lies within the other's
  // height. Construct calls it once the controls are made; a window that adds or moves controls
  // afterwards calls it again.
  void OrderFocusByPlace();
  void Refresh();
  void UpdateNow();

  // Controls.
  template <class T, class... Args>
  T& AddControl(const std::string& name, Args&&... args) {
    if (FindControl(name)) throw std::invalid_argument("duplicate control name: " + name);
    auto control = std::unique_ptr<T>(new T(*this, name, std::forward<Args>(args)...));
    T& ref = *control;
    Register(std::move(control));
    return ref;
  }
  fw::Control* FindControl(const std::string& name) const;
  template <class T>
  T& Control(const std::string& name) const {
    fw::Control* c = FindControl(name);
    if (!c) throw NilObjectException("window \"" + title_ + "\" has no control named " + name);
    T* t = dynamic_cast<T*>(c);
    if (!t)
      throw TypeMismatchException("control " + name + " is a " + c->ClassName() + ", not the class asked for");
    return *t;
  }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  fw::Control& ControlAt(int index) const;

  // Layer-internal.
  QWidget* Widget() const;
  QWidget* ContentWidget() const;
  void HandleCloseRequest(bool& accept);
  bool OwnedByLayer() const { return ownedByLayer_; }
  // Presses the shown, enabled default (or cancel) push button; false when there is none. For
  // the default one, a shown, enabled button that has the focus is pressed in its place.
  bool PressButton(bool cancel);
  struct Impl;

 protected:
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}

 private:
  static Window* FindImplicit(std::type_index type);
  static void RegisterImplicit(std::type_index type, Window* window);
  void Register(std::unique_ptr<fw::Control> control);
  void FinishClose();
  void ForgetImplicitAndEndModal();
  void ScheduleDelete();
  void ApplyFlags();
  void FocusFirstField();

  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<fw::Control>> controls_;
  std::unordered_map<std::string, fw::Control*> byName_;
  std::string title_;
  int width_ = 300, height_ = 300;
  bool resizable_ = false;
  bool closeButton_ = true, minimizeButton_ = true, maximizeButton_ = false;
  bool visibleAtOpen_ = true;
  MenuBar* menuBar_ = nullptr;
  bool constructed_ = false;
  bool opened_ = false;
  bool openPending_ = false;
  bool modal_ = false;
  bool closing_ = false;
  bool closed_ = false;
  bool ownedByLayer_ = false;
  int modalDepth_ = 0;
};

}  // namespace fw
