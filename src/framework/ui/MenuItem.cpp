/*
 * Wraps each menu entry around a QAction it owns, with a QMenu made only when the item gets
 * children or is asked for its menu; children_ holds the items, and their actions are mirrored
 * into that QMenu in the same order. Triggering an action runs Choose, which dispatches by name to
 * the application's menu handlers, except while a contextual menu is open. In that case
 * ContextMenu::Popup raises a global suppression count around exec and returns the chosen item to
 * its caller. MenuBar overrides the child hooks to rebuild every window bar it is attached to.
 */
#include "framework/ui/MenuItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <map>

#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "framework/ui/UiInternal.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

namespace {

// While a contextual menu is open, a chosen item is routed through the control's
// ContextualMenuAction first; the item's own command runs afterwards.
int g_dispatchSuppressed = 0;

// Lowercases byte by byte so modifier words match in any case ("CMD", "Option"); the unsigned char
// cast keeps bytes above 127 from reaching tolower as negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// ---- MenuItem ------------------------------------------------------------------------------

MenuItem::MenuItem(const std::string& name, const std::string& text, const std::string& shortcut, Kind kind)
    : name_(name), kind_(kind), action_(std::make_unique<QAction>()) {
  action_->setObjectName(ToQ(name));
  action_->setMenuRole(QAction::NoRole);  // quit, about and preferences stay where they are put
  QObject::connect(action_.get(), &QAction::triggered, [this] { Triggered(); });
  SetText(text);
  SetKeyboardShortcut(shortcut);
}

MenuItem::~MenuItem() {
  if (!QCoreApplication::instance()) {
    // Released after the toolkit has gone (a menu bar kept to the very end): the toolkit's
    // objects cannot be taken down any more, and the process is ending.
    (void)action_.release();
    (void)menu_.release();
    return;
  }
  action_.reset();  // detach from every menu before the submenu goes
  menu_.reset();
}

MenuItemPtr MenuItem::New(const std::string& name, const std::string& text, const std::string& shortcut, Kind kind) {
  return MenuItemPtr(new MenuItem(name, text, shortcut, kind));
}

MenuItemPtr MenuItem::Separator(const std::string& name) { return New(name, "-"); }

void MenuItem::SetText(const std::string& text) {
  text_ = text;
  // A text of "-" turns the action into a separator with no caption; the submenu title, if there
  // is one, still receives the raw text.
  action_->setSeparator(text == "-");
  action_->setText(text == "-" ? QString() : ToQ(text));
  if (menu_) menu_->setTitle(ToQ(text));
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
  shortcut_ = shortcut;
  std::string keys = ShortcutKeys(shortcut);
  action_->setShortcut(keys.empty() ? QKeySequence() : QKeySequence(ToQ(keys), QKeySequence::PortableText));
}

// Strips trailing spaces, then peels leading "word+" modifiers until a word is not a known one.
// Example: "Cmd+Control+S" sets ctrl from cmd and shift from control, leaving key "S" and giving
// "Ctrl+Shift+S"; "Cmd++" peels "Cmd", then stops because the "+" is at position 0, giving
// "Ctrl++".
std::string MenuItem::ShortcutKeys(const std::string& shortcut) {
  std::string rest = shortcut;
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  if (rest.empty()) return {};
  bool ctrl = false, alt = false, shift = false, meta = false;
  static const std::map<std::string, int> kModifiers = {
      {"cmd", 0}, {"command", 0}, {"ctrl", 1}, {"control", 1}, {"shift", 1},
      {"option", 2}, {"opt", 2}, {"alt", 2}, {"meta", 3}};
  for (;;) {
    auto plus = rest.find('+');
    // The key itself may be "+" ("Cmd++"): a modifier is a word followed by "+" and more text.
    if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
    auto it = kModifiers.find(Lower(rest.substr(0, plus)));
    if (it == kModifiers.end()) break;
    switch (it->second) {
      case 0: ctrl = true; break;
      case 1: shift = true; break;
      case 2: alt = true; break;
      default: meta = true; break;
    }
    rest = rest.substr(plus + 1);
  }
  QString key = ToQ(rest);
  // A single character is the key itself, uppercased so "cmd+s" and "Cmd+S" agree; a longer name
  // must parse as a key sequence or the whole shortcut gives none.
  if (key.size() == 1) {
    key = key.toUpper();
  } else {
    QKeySequence named(key, QKeySequence::PortableText);
    if (named.isEmpty()) return {};
    key = named.toString(QKeySequence::PortableText);
  }
  QString out;
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  if (meta) out += "Meta+";
  out += key;
  // Normalise through the toolkit so that equal combinations compare equal as text.
  QKeySequence seq(out, QKeySequence::PortableText);
  if (seq.isEmpty()) return {};
  return FromQ(seq.toString(QKeySequence::PortableText));
}

void MenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  action_->setEnabled(enabled);
}

// Made on first need: the existing children are added in order, and the menu is hung on this
// item's action so it shows as a submenu wherever that action is placed.
QMenu* MenuItem::Menu() {
  if (!menu_) {
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(ToQ(name_));
    menu_->setTitle(ToQ(text_));
    for (const auto& child : children_) menu_->addAction(child->Action());
    action_->setMenu(menu_.get());
  }
  return menu_.get();
}

void MenuItem::Append(const MenuItemPtr& child) { Insert(Count(), child); }

void MenuItem::Insert(int index, const MenuItemPtr& child) {
  if (!child) throw NilObjectException("MenuItem::Insert: no item");
  if (index < 0 || index > Count()) throw OutOfBoundsException("MenuItem::Insert: index out of bounds");
  QMenu* menu = Menu();
  // The anchor is taken before children_ changes; a null anchor appends at the end.
  QAction* before = index < Count() ? children_[index]->Action() : nullptr;
  menu->insertAction(before, child->Action());
  children_.insert(children_.begin() + index, child);
  ChildAppended(child);
}

void MenuItem::Remove(int index) {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("MenuItem::Remove: index out of bounds");
  // The local copy keeps the child alive through ChildRemoved even when this list held its last
  // reference.
  MenuItemPtr child = children_[index];
  if (menu_) menu_->removeAction(child->Action());
  children_.erase(children_.begin() + index);
  ChildRemoved(child);
}

void MenuItem::RemoveAll() {
  while (!children_.empty()) Remove(Count() - 1);
}

MenuItemPtr MenuItem::Item(int index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("MenuItem::Item: index out of bounds");
  return children_[index];
}

MenuItemPtr MenuItem::Child(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

MenuItemPtr MenuItem::FindItem(const std::string& name) const {
  // Pre-order search, this item first, the first match wins; shared_from_this needs a shared_ptr
  // owner, which New ensures because the constructor is protected.
  if (name_ == name) return std::const_pointer_cast<MenuItem>(shared_from_this());
  for (const auto& c : children_)
    if (auto found = c->FindItem(name)) return found;
  return nullptr;
}

std::vector<std::string> MenuItem::ShortcutClashes() const {
  std::map<std::string, std::string> seen;  // keys -> item name
  std::vector<std::string> clashes;
  // Children are pushed in reverse so they are popped in menu order, and this item is checked too.
  // The first item seen with given keys owns them, and each later one is reported against it.
  std::vector<const MenuItem*> stack{this};
  while (!stack.empty()) {
    const MenuItem* item = stack.back();
    stack.pop_back();
    for (auto it = item->children_.rbegin(); it != item->children_.rend(); ++it) stack.push_back(it->get());
    std::string keys = item->ShortcutKeys();
    if (keys.empty()) continue;
    auto [pos, inserted] = seen.emplace(keys, item->name_);
    if (!inserted) clashes.push_back(pos->second + " / " + item->name_ + " (" + keys + ")");
  }
  return clashes;
}

// One count shared by every item, so calls must come in true/false pairs; dispatch stays off while
// the count is above zero, which lets pairs nest.
void MenuItem::SetDispatchSuppressed(bool suppressed) { g_dispatchSuppressed += suppressed ? 1 : -1; }

void MenuItem::Triggered() {
  if (g_dispatchSuppressed > 0) return;
  Choose();
}

void MenuItem::Choose() {
  // Disabled items and separators do nothing. A handler registered for the name wins over the Quit
  // fallback, and any other kind without a handler does nothing.
  if (!enabled_ || IsSeparator()) return;
  Application* app = Application::Instance();
  if (!app) return;
  if (app->HasMenuHandler(name_)) {
    app->HandleMenuCommand(name_);
  } else if (kind_ == Kind::Quit) {
    app->QuitCommand();
  }
}

// ---- MenuBar -------------------------------------------------------------------------------

struct MenuBar::Attached {
  std::vector<QPointer<QMenuBar>> bars;
};

MenuBar::MenuBar(const std::string& name)
    : MenuItem(name, "", "", Kind::Normal), attached_(std::make_unique<Attached>()) {}

MenuBar::~MenuBar() = default;

std::shared_ptr<MenuBar> MenuBar::New(const std::string& name) { return std::shared_ptr<MenuBar>(new MenuBar(name)); }

void MenuBar::AttachTo(QMenuBar* bar) {
  if (!bar) return;
  attached_->bars.emplace_back(bar);
  Rebuild();
}

void MenuBar::ChildAppended(const MenuItemPtr& child) {
  child->Menu();  // an entry of the bar is always a menu, even before its first item
  Rebuild();
}

void MenuBar::ChildRemoved(const MenuItemPtr&) { Rebuild(); }

// Prunes bars whose QPointer went null, then clears each remaining bar and adds every top-level
// action again, so each change rebuilds the whole bar.
void MenuBar::Rebuild() {
  auto& bars = attached_->bars;
  bars.erase(std::remove_if(bars.begin(), bars.end(), [](const QPointer<QMenuBar>& b) { return b.isNull(); }),
             bars.end());
  for (const auto& bar : bars) {
    bar->clear();
    for (const auto& child : children_) bar->addAction(child->Action());
  }
}

// ---- ContextMenu ---------------------------------------------------------------------------

namespace {

// Matches one "/" separated caption per level against the first non-separator child with exactly
// that text. Example: "File/Recent" finds File, then Recent under it; a miss at any level gives
// null.
MenuItemPtr FindByCaptionPath(const MenuItem& root, const std::string& path) {
  const MenuItem* level = &root;
  std::string rest = path;
  for (;;) {
    auto slash = rest.find('/');
    std::string caption = rest.substr(0, slash);
    MenuItemPtr found;
    for (int i = 0; i < level->Count(); ++i) {
      auto child = level->Item(i);
      if (!child->IsSeparator() && child->Text() == caption) {
        found = child;
        break;
      }
    }
    if (!found || slash == std::string::npos) return found;
    level = found.get();
    rest = rest.substr(slash + 1);
  }
}

MenuItemPtr FindByAction(const MenuItem& root, QAction* action) {
  for (int i = 0; i < root.Count(); ++i) {
    auto child = root.Item(i);
    if (child->Action() == action) return child;
    if (auto found = FindByAction(*child, action)) return found;
  }
  return nullptr;
}

// Comma-joined top-level captions, separators skipped; this string identifies the menu to
// DialogScript.
std::string Summary(const MenuItem& root) {
  std::string out;
  for (int i = 0; i < root.Count(); ++i) {
    auto child = root.Item(i);
    if (child->IsSeparator()) continue;
    if (!out.empty()) out += ", ";
    out += child->Text();
  }
  return out;
}

}  // namespace

MenuItemPtr ContextMenu::Popup(MenuItem& root, int globalX, int globalY) {
  if (root.Count() == 0) return nullptr;
  DialogAnswer scripted;
  if (DialogScript::Take("menu", Summary(root), scripted)) {
    if (scripted.kind != DialogAnswer::Kind::Menu) return nullptr;
    // A scripted choice is read first as a caption path, then as an item name at any depth; a name
    // that finds the root itself does not count.
    MenuItemPtr chosen = FindByCaptionPath(root, scripted.menuChoice);
    if (!chosen) {
      auto byName = root.FindItem(scripted.menuChoice);
      if (byName.get() != &root) chosen = byName;
    }
    if (!chosen || chosen->Count() > 0 || chosen->IsSeparator() || !chosen->Enabled()) return nullptr;
    return chosen;
  }
  // Suppression keeps the triggered action from running its command during exec; the caller gets
  // the item instead, and a dismissed menu gives a null action.
  root.SetDispatchSuppressed(true);
  QAction* action = root.Menu()->exec(QPoint(globalX, globalY));
  root.SetDispatchSuppressed(false);
  return action ? FindByAction(root, action) : nullptr;
}

}  // namespace fw
