#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/Tag.h"

class QAction;
class QMenu;
class QMenuBar;

namespace fw {

class MenuItem;
using MenuItemPtr = std::shared_ptr<MenuItem>;

// A menu entry: a command, a separator (text "-"), or a menu whose children are entries.
// Items are shared: the same item object can stand in the menu bar and in a contextual menu at
// once, and it keeps its caption, shortcut, enabled state and handler in both.
//
// Choosing an item runs the application's menu handler bound to the item's name
// (Application::AddMenuHandler). The quit kind without a handler quits through the application.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
 public:
  enum class Kind { Normal, Quit, About, Preferences };

  static MenuItemPtr New(const std::string& name, const std::string& text = "", const std::string& shortcut = "",
                         Kind kind = Kind::Normal);
  static MenuItemPtr Separator(const std::string& name = "");

  virtual ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  bool IsSeparator() const { return text_ == "-"; }
  Kind GetKind() const { return kind_; }

  // Shortcut as written by the program ("Cmd+N", "Cmd+Control+S", "Cmd+Option+S", "Cmd++").
  const std::string& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(const std::string& shortcut);
  // The key combination it gives, in the portable form "Ctrl+Shift+S" ("" for none).
  std::string ShortcutKeys() const { return ShortcutKeys(shortcut_); }
  // The rule: "Cmd" is Ctrl, "Option" is Alt, "Control" is Shift (as is "Shift"), and the case
  // of the letter does not matter.
  static std::string ShortcutKeys(const std::string& shortcut);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool AutoEnable() const { return autoEnable_; }
  void SetAutoEnable(bool autoEnable) { autoEnable_ = autoEnable; }

  const fw::Tag& Tag() const { return tag_; }
  void SetTag(fw::Tag tag) { tag_ = std::move(tag); }

  // Children (for a menu bar, a menu or a submenu).
  void Append(const MenuItemPtr& child);
  void Insert(int index, const MenuItemPtr& child);
  void Remove(int index);
  void RemoveAll();
  int Count() const { return static_cast<int>(children_.size()); }
  MenuItemPtr Item(int index) const;
  // Direct child by name, or null.
  MenuItemPtr Child(const std::string& name) const;
  // The item of this name at any depth below this one (this one included), or null.
  MenuItemPtr FindItem(const std::string& name) const;

  // Every pair of items below this one that end up with the same key combination, as
  // "name1 / name2 (Ctrl+S)". Empty when every shortcut is unique.
  std::vector<std::string> ShortcutClashes() const;

  // Runs the command of this item as a choice from a menu would.
  void Choose();

  // Layer-internal.
  QAction* Action() const { return action_.get(); }
  QMenu* Menu();
  void SetDispatchSuppressed(bool suppressed);

 protected:
  MenuItem(const std::string& name, const std::string& text, const std::string& shortcut, Kind kind);
  virtual void ChildAppended(const MenuItemPtr&) {}
  virtual void ChildRemoved(const MenuItemPtr&) {}

  std::vector<MenuItemPtr> children_;

 private:
  void Triggered();

  std::string name_;
  std::string text_;
  std::string shortcut_;
  Kind kind_;
  bool enabled_ = true;
  bool autoEnable_ = true;
  fw::Tag tag_;
  std::unique_ptr<QMenu> menu_;      // destroyed after the action that refers to it
  std::unique_ptr<QAction> action_;
};

// The menu bar: a menu item whose children are the menus shown along the top of a window.
class MenuBar : public MenuItem {
 public:
  static std::shared_ptr<MenuBar> New(const std::string& name = "MenuBar");
  ~MenuBar() override;

  // Layer-internal: shows the menus in a window's bar (kept in step with later changes).
  void AttachTo(QMenuBar* bar);

 protected:
  explicit MenuBar(const std::string& name);
  void ChildAppended(const MenuItemPtr& child) override;
  void ChildRemoved(const MenuItemPtr& child) override;

 private:
  void Rebuild();
  struct Attached;
  std::unique_ptr<Attached> attached_;
};

// A contextual menu: a root item filled by a ConstructContextualMenu handler at the time of
// the click, then shown; returns the chosen item (null when none was chosen).
class ContextMenu {
 public:
  static MenuItemPtr Popup(MenuItem& root, int globalX, int globalY);
};

}  // namespace fw
