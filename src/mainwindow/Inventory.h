// The main window's 142 controls as data: class, parent and tab, place, design-time values and
// the events that have a handler. The window is built from this table, in its order.
#pragma once

#include <string>
#include <vector>

namespace mainwindow {

enum class Kind {
  StaticText,
  PopupMenu,
  BevelButton,
  CheckBox,
  EditField,
  Slider,
  GroupBox,
  ListBox,
  TabPanel,
  CustomButton,
  ComboBox,
  ProgressBar,
  Canvas,
  Timer,
};

enum class Event {
  Action,
  Change,
  DoubleClick,
  GotFocus,
  LostFocus,
  TextChange,
  ValueChanged,
  MouseExit,
  MouseDown,
  KeyDown,
  CellTextPaint,
  ConstructContextualMenu,
  ContextualMenuAction,
};

const char* KindName(Kind kind);
const char* EventName(Event event);

struct ControlDesign {
  int position = 0;      // creation order, 1..142
  std::string name{};
  Kind kind = Kind::StaticText;
  std::string parent{};    // "" for the window itself
  int tab = 0;           // 1-based tab of the tab panel it lies on (through a group box too); 0 none
  // Place in window coordinates, as the window's designer gives them.
  int left = 0, top = 0, width = 0, height = 0;

  std::string text{};                // caption, label or field text
  std::vector<std::string> rows{};   // popup rows, tab captions
  int listIndex = 0;               // selected row (popups; -1 none)
  int minimum = 0, maximum = 0, value = 0, lineStep = 1, pageStep = 20;  // slider, progress bar
  bool enabled = true;
  bool visible = true;
  std::string helpTag{};
  std::string icon{};                // application picture shown by a bevel button
  int textSize = 0;                // points; 0 the system size
  int alignment = 0;               // labels: 0 left, 1 centre, 2 right
  bool readOnly = false;           // edit fields
  bool smallTabs = false;          // tab panels
  // List boxes.
  int columns = 1;
  int rowHeight = -1;              // -1 the framework's default
  bool dragReorder = false;
  bool gridLines = false;
  bool horizontalScroll = false;
  // Combo boxes.
  bool autoComplete = false;
  // Timer.
  int timerMode = 0;
  int period = 0;

  std::vector<Event> events{};       // events with a handler, in binding order
};

// The 142 controls in creation order.
const std::vector<ControlDesign>& Inventory();
// The entry of a name; nullptr when the window has no such control.
const ControlDesign* FindDesign(const std::string& name);

}  // namespace mainwindow
