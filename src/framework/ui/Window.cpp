#include "framework/ui/Window.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <map>

#include "framework/ui/Application.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/EditField.h"
#include "framework/ui/KeyText.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/Button.h"
#include "framework/ui/UiInternal.h"

namespace fw {

using detail::ToQ;

namespace {

// Every live window in creation order, and the implicit instance of each window class.
std::vector<Window*>& AllWindows() {
  static std::vector<Window*> windows;
  return windows;
}

std::map<std::type_index, Window*>& Implicits() {
  static std::map<std::type_index, Window*> implicits;
  return implicits;
}

class WindowWidget : public QMainWindow {
 public:
  explicit WindowWidget(Window& owner) : owner_(owner) {}

 protected:
  // Keys that no control used go to the window's own key event, then Return and Escape press
  // the default and the cancel button.
  void keyPressEvent(QKeyEvent* event) override {
    const std::string key = KeyText(*event);
    if (!key.empty() && detail::Guarded("window KeyDown", false, [&] { return owner_.Event_KeyDown(key); })) {
      event->accept();
      return;
    }
    bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    bool isEscape = event->key() == Qt::Key_Escape;
    if ((isReturn || isEscape) && event->modifiers() == Qt::NoModifier && owner_.PressButton(isEscape)) {
      event->accept();
      return;
    }
    QMainWindow::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    bool accept = true;
    owner_.HandleCloseRequest(accept);
    if (accept)
      event->accept();
    else
      event->ignore();
  }

 private:
  Window& owner_;
};

}  // namespace

struct Window::Impl {
  QPointer<WindowWidget> widget;
  QWidget* content = nullptr;
  QEventLoop* modalLoop = nullptr;
  bool placed = false;
};

Window::Window() : impl_(std::make_unique<Impl>()) {
  impl_->widget = new WindowWidget(*this);
  impl_->widget->setAttribute(Qt::WA_DeleteOnClose, false);
  impl_->content = new QWidget;
  impl_->content->setObjectName("content");
  impl_->widget->setCentralWidget(impl_->content);
  ApplyFlags();
  SetSize(width_, height_);
  AllWindows().push_back(this);
}

Window::~Window() {
  auto& all = AllWindows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  ForgetImplicitAndEndModal();
  // Controls go before their widgets' window, children before parents.
  while (!controls_.empty()) controls_.pop_back();
  delete impl_->widget.data();
}

Window* Window::FindImplicit(std::type_index type) {
  auto it = Implicits().find(type);
  return it == Implicits().end() ? nullptr : it->second;
}

void Window::RegisterImplicit(std::type_index type, Window* window) { Implicits()[type] = window; }

QWidget* Window::Widget() const { return impl_->widget.data(); }
QWidget* Window::ContentWidget() const { return impl_->content; }

void Window::Construct() {
  if (constructed_) return;
  constructed_ = true;
  Layout();
  CreateControls();
  // Tab follows the window's rows, not the order in which the controls happen to be made.
  OrderFocusByPlace();
  AddMenuHandlers();
}

void Window::Open() {
  if (opened_) return;
  Application* app = Application::Instance();
  if (app && !app->Started()) {
    openPending_ = true;
    return;
  }
  openPending_ = false;
  opened_ = true;
  detail::GuardedVoid("window open", [this] { Event_Open(); });
  if (visibleAtOpen_ && !closed_) {
    // Shown from the event loop, so that a window asked for with ShowModal right after its
    // creation never flashes up as an ordinary window first.
    QTimer::singleShot(0, Widget(), [this] {
      if (!closed_ && !modal_ && !Widget()->isVisible()) Show();
    });
  }
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  impl_->widget->setWindowTitle(ToQ(title));
}

void Window::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  if (resizable_) {
    impl_->content->setMinimumSize(0, 0);
    impl_->content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    impl_->content->resize(width_, height_);
    impl_->widget->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    impl_->widget->adjustSize();
  } else {
    impl_->content->setFixedSize(width_, height_);
    impl_->widget->layout()->setSizeConstraint(QLayout::SetFixedSize);
    impl_->widget->adjustSize();
  }
}

int Window::Left() const { return impl_->widget->x(); }
int Window::Top() const { return impl_->widget->y(); }

void Window::SetPosition(int left, int top) {
  impl_->widget->move(left, top);
  impl_->placed = true;
}

void Window::SetResizable(bool resizable) {
  resizable_ = resizable;
  SetSize(width_, height_);
  ApplyFlags();
}

void Window::SetCloseButton(bool on) {
  closeButton_ = on;
  ApplyFlags();
}
void Window::SetMinimizeButton(bool on) {
  minimizeButton_ = on;
  ApplyFlags();
}
void Window::SetMaximizeButton(bool on) {
  maximizeButton_ = on;
  ApplyFlags();
}

void Window::ApplyFlags() {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeButton_) flags |= Qt::WindowCloseButtonHint;
  if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
  if (maximizeButton_ && resizable_) flags |= Qt::WindowMaximizeButtonHint;
  bool visible = impl_->widget->isVisible();
  impl_->widget->setWindowFlags(flags);
  if (visible) impl_->widget->show();
}

void Window::SetMenuBar(MenuBar* bar) {
  menuBar_ = bar;
  QMenuBar* qbar = impl_->widget->menuBar();
  qbar->clear();
  qbar->setVisible(bar != nullptr);
  if (bar) bar->AttachTo(qbar);
  SetSize(width_, height_);
}

MenuItemPtr Window::MenuItemNamed(const std::string& name) const {
  if (!menuBar_) throw NilObjectException("window \"" + title_ + "\" has no menu bar");
  MenuItemPtr item = menuBar_->FindItem(name);
  if (!item) throw NilObjectException("no menu item named " + name);
  return item;
}

void Window::Show() {
  if (closed_) return;
  if (!opened_) Open();
  QWidget* w = impl_->widget;
  if (!impl_->placed) {
    impl_->placed = true;
    w->adjustSize();
    QWidget* over = QApplication::activeWindow();
    QRect area = over && over != w ? over->geometry()
                                   : (w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    QSize size = w->frameSize().isValid() ? w->frameSize() : w->size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  w->show();
  if (QGuiApplication::platformName() != "offscreen") w->raise();
}

void Window::ShowModal() {
  if (closed_) return;
  if (!opened_) {
    openPending_ = false;
    opened_ = true;
    detail::GuardedVoid("window open", [this] { Event_Open(); });
  }
  if (closed_) return;
  modal_ = true;
  // While this runs the window is not destroyed, even once closed: it is collected after.
  ++modalDepth_;
  struct Leave {
    Window& w;
    ~Leave() {
      w.impl_->modalLoop = nullptr;
      if (--w.modalDepth_ == 0 && w.closed_ && w.ownedByLayer_) w.ScheduleDelete();
    }
  } leave{*this};
  DialogAnswer scripted;
  if (DialogScript::Take("window", title_, scripted)) {
    Show();
    FocusFirstField();
    try {
      if (scripted.kind == DialogAnswer::Kind::Window && scripted.window) scripted.window(*this);
    } catch (...) {
      if (!closed_) Close();
      throw;
    }
    if (!closed_) Close();
    return;
  }
  QWidget* w = impl_->widget;
  if (w->isVisible()) w->hide();
  w->setWindowModality(Qt::ApplicationModal);
  Show();
  FocusFirstField();
  QEventLoop loop;
  impl_->modalLoop = &loop;
  if (!closed_) loop.exec(QEventLoop::DialogExec);
}

void Window::FocusFirstField() {
  // A control that the window's open event gave the focus keeps it (the window itself holding
  // it is no choice of a control).
  QWidget* focus = impl_->widget->focusWidget();
  if (focus && focus != impl_->widget && focus != impl_->content && impl_->widget->isAncestorOf(focus)) return;
  // The field nearest the top-left corner takes what the user types at once: a text field,
  // else a popup. Without the window's own choice the toolkit would give the keyboard to the
  // first control created, often a button, and the typing would be lost.
  fw::Control* best = nullptr;
  int bestRank = 0;
  for (const auto& c : controls_) {
    if (!c->Shown() || !c->EffectiveEnabled() || !c->AcceptFocus() || !c->Widget()) continue;
    int rank = 0;
    if (auto* field = dynamic_cast<EditField*>(c.get()); field && !field->ReadOnly())
      rank = 2;
    else if (dynamic_cast<ComboBox*>(c.get()))
      rank = 2;
    else if (dynamic_cast<PopupMenu*>(c.get()))
      rank = 1;
    if (rank == 0) continue;
    const bool better = !best || rank > bestRank ||
                        (rank == bestRank && (c->Top() < best->Top() || (c->Top() == best->Top() && c->Left() < best->Left())));
    if (better) {
      best = c.get();
      bestRank = rank;
    }
  }
  if (!best) return;
  best->SetFocus();
  // What the field already holds is selected: typing replaces it, as in any dialog.
  QLineEdit* line = qobject_cast<QLineEdit*>(best->Widget());
  if (auto* combo = qobject_cast<QComboBox*>(best->Widget())) line = combo->lineEdit();
  if (line) line->selectAll();
}

void Window::Hide() { impl_->widget->hide(); }

bool Window::Visible() const { return impl_->widget && impl_->widget->isVisible(); }

void Window::Close() {
  if (closed_ || closing_) return;
  bool accept = true;
  HandleCloseRequest(accept);
  if (accept && impl_->widget) impl_->widget->hide();
}

void Window::HandleCloseRequest(bool& accept) {
  if (closed_) return;
  if (closing_) return;  // the close that runs now will finish it
  closing_ = true;
  if (detail::Guarded("window close", false, [this] { return CancelClose(); })) {
    closing_ = false;
    accept = false;
    return;
  }
  detail::GuardedVoid("window close", [this] { Event_Close(); });
  accept = true;
  FinishClose();
}

void Window::ForgetImplicitAndEndModal() {
  for (auto it = Implicits().begin(); it != Implicits().end();) {
    if (it->second == this)
      it = Implicits().erase(it);
    else
      ++it;
  }
  if (impl_->modalLoop) impl_->modalLoop->quit();
}

void Window::FinishClose() {
  closed_ = true;
  closing_ = false;
  ForgetImplicitAndEndModal();
  if (ownedByLayer_ && modalDepth_ == 0) ScheduleDelete();
}

void Window::ScheduleDelete() {
  // Destroyed from the event loop: the handler that closed the window may still use it.
  Window* self = this;
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    auto& all = AllWindows();
    if (std::find(all.begin(), all.end(), self) != all.end()) delete self;
  });
}

void Window::Activate() {
  QWidget* w = impl_->widget;
  if (!w->isVisible()) Show();
  w->activateWindow();
  QApplication::setActiveWindow(w);
}

bool Window::TypeKey(const std::string& key) {
  const std::optional<KeyPress> press = KeyPressFor(key);
  if (!press) return false;
  QWidget* w = impl_->widget;
  QWidget* focus = w->focusWidget();
  QWidget* target = focus && w->isAncestorOf(focus) ? focus : w;
  QKeyEvent down(QEvent::KeyPress, press->code, Qt::NoModifier, ToQ(press->text));
  QApplication::sendEvent(target, &down);
  // The window may have closed on the key; the release then goes nowhere.
  if (impl_->widget) {
    QKeyEvent up(QEvent::KeyRelease, press->code, Qt::NoModifier, ToQ(press->text));
    QApplication::sendEvent(target, &up);
  }
  return down.isAccepted();
}

void Window::SetFocus() { impl_->content->setFocus(Qt::OtherFocusReason); }

namespace {

// Siblings in reading order: by tab page, then row by row, then from the left.
std::vector<fw::Control*> InReadingOrder(std::vector<fw::Control*> siblings) {
  std::stable_sort(siblings.begin(), siblings.end(), [](const fw::Control* a, const fw::Control* b) {
    if (a->PanelIndex() != b->PanelIndex()) return a->PanelIndex() < b->PanelIndex();
    return a->Top() < b->Top();
  });
  auto middle = [](const fw::Control* c) { return c->Top() + c->Height() / 2; };
  auto within = [](int y, const fw::Control* c) { return y >= c->Top() && y < c->Top() + c->Height(); };
  std::vector<fw::Control*> ordered;
  for (std::size_t first = 0; first < siblings.size();) {
    const fw::Control* head = siblings[first];
    std::size_t end = first + 1;
    while (end < siblings.size() && siblings[end]->PanelIndex() == head->PanelIndex() &&
           within(middle(siblings[end]), head) && within(middle(head), siblings[end]))
      ++end;
    std::stable_sort(siblings.begin() + static_cast<long>(first), siblings.begin() + static_cast<long>(end),
                     [](const fw::Control* a, const fw::Control* b) { return a->Left() < b->Left(); });
    ordered.insert(ordered.end(), siblings.begin() + static_cast<long>(first), siblings.begin() + static_cast<long>(end));
    first = end;
  }
  return ordered;
}

void AppendFocusChain(const std::vector<fw::Control*>& siblings, std::vector<QWidget*>& chain) {
  for (fw::Control* c : InReadingOrder(siblings)) {
    if (c->Widget() && c->AcceptFocus() && (c->Widget()->focusPolicy() & Qt::TabFocus)) chain.push_back(c->Widget());
    AppendFocusChain(c->Children(), chain);
  }
}

}  // namespace

void Window::OrderFocusByPlace() {
  std::vector<fw::Control*> topLevel;
  for (const auto& c : controls_)
    if (!c->Parent()) topLevel.push_back(c.get());
  std::vector<QWidget*> chain;
  AppendFocusChain(topLevel, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Window::Refresh() { impl_->widget->update(); }

void Window::UpdateNow() { impl_->widget->repaint(); }

fw::Control* Window::FindControl(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

fw::Control& Window::ControlAt(int index) const {
  if (index < 0 || index >= ControlCount()) throw OutOfBoundsException("control index out of bounds");
  return *controls_[index];
}

bool Window::PressButton(bool cancel) {
  // Return on a button presses that one: the default button stands for the window's other
  // controls, not for a button the user went to.
  if (!cancel) {
    for (const auto& c : controls_) {
      auto* button = dynamic_cast<Button*>(c.get());
      if (button && button->HasFocus() && button->Shown() && button->EffectiveEnabled()) {
        button->Push();
        return true;
      }
    }
  }
  for (const auto& c : controls_) {
    auto* button = dynamic_cast<Button*>(c.get());
    if (!button || !button->Shown() || !button->EffectiveEnabled()) continue;
    if (cancel ? button->Cancel() : button->Default()) {
      button->Push();
      return true;
    }
  }
  return false;
}

void Window::Register(std::unique_ptr<fw::Control> control) {
  byName_[control->Name()] = control.get();
  controls_.push_back(std::move(control));
}

namespace detail {

void OpenPendingWindows() {
  // A window's open event may create further windows: walk a snapshot, then look again.
  for (bool again = true; again;) {
    again = false;
    std::vector<Window*> snapshot = AllWindows();
    for (Window* w : snapshot) {
      if (std::find(AllWindows().begin(), AllWindows().end(), w) == AllWindows().end()) continue;
      if (!w->IsOpen() && !w->IsClosed()) {
        w->Open();
        again = true;
      }
    }
  }
}

bool CloseAllWindows() {
  std::vector<Window*> snapshot = AllWindows();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (std::find(AllWindows().begin(), AllWindows().end(), *it) == AllWindows().end()) continue;
    Window* w = *it;
    if (w->IsClosed()) continue;
    w->Close();
    if (!w->IsClosed()) return false;
  }
  return true;
}

void DestroyLayerWindows() {
  // Whatever is left at the end: windows made by Implicit and not yet collected.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Only windows the layer owns are deleted here; others belong to their creator.
  std::vector<Window*> snapshot = AllWindows();
  for (Window* w : snapshot) {
    auto& all = AllWindows();
    if (std::find(all.begin(), all.end(), w) != all.end() && w->OwnedByLayer()) delete w;
  }
}

}  // namespace detail

}  // namespace fw
