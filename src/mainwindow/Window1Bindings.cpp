// Each control event of the main window bound to its handler, control by control in creation
// order and, within a control, in the order its events are installed. The events that change
// the photo or music list, import, or start a long command are bound through Waits.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/CustomButton.h"
#include "mainwindow/Window1.h"
#include "photolist/PhotoList.h"

namespace {

using Binder = std::function<void(Window1&)>;

// A handler that does nothing while a long command runs (a Boolean event then answers false:
// the control's own handling goes on).
template <class Handler>
auto Waits(Handler handler) {
  // The wrapper is generic and variadic, so one Waits serves a no-argument Action, a MouseDown
  // taking (x, y) and a ContextualMenuAction taking a MenuItem. The handler is captured by copy,
  // so the returned lambda stays valid after Waits returns.
  return [handler](auto&&... args) {
    using Result = decltype(handler(std::forward<decltype(args)>(args)...));
    // The check runs at each event, not at binding time, so a command that starts later is still
    // covered. For a void handler Result() is void and the event is dropped; for a bool handler
    // Result() is false, which lets the control's own handling go on.
    if (PhotoList::LongCommand::Running()) return Result();
    // When no long command runs, the arguments are passed on unchanged and the handler's answer
    // becomes the event's answer.
    return handler(std::forward<decltype(args)>(args)...);
  };
}

// The table is a function-local static, built once on the first call and reused by every later
// BindHandlers call. Each binder captures the window by reference, so the window must outlive the
// controls' handlers.
const std::map<std::string, Binder>& Binders() {
  // Each entry is keyed by the control's name. If a name were listed twice, std::map would keep
  // only the first entry and silently drop the second binder. Every name here appears once.
  static const std::map<std::string, Binder> binders = {
  {"BevelButton2", [](Window1& w) {
     // The control is found by name and by the type it was created with. Each binder therefore has
     // to name the same type that the builders used for that control.
     auto& c = w.Control<fw::BevelButton>("BevelButton2");
     // A press during a long command does nothing, so this button cannot start a second command or
     // change the list while one runs.
     c.Action = Waits([&w]() { w.BevelButton2_Action(); });
   }},
  {"BevelButton3", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton3");
     c.Action = Waits([&w]() { w.BevelButton3_Action(); });
   }},
  {"BevelButton1", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton1");
     c.Action = Waits([&w]() { w.BevelButton1_Action(); });
   }},
  {"Listbox1", [](Window1& w) {
     auto& c = w.Control<fw::ListBox>("Listbox1");
     // Painting is not wrapped in Waits, so the photo list keeps drawing its cells while a long
     // command runs. The bool answer comes straight from the handler.
     c.CellTextPaint = [&w](fw::Graphics& g, int row, int column, int x, int y) { return w.Listbox1_CellTextPaint(g, row, column, x, y); };
     c.DoubleClick = [&w]() { w.Listbox1_DoubleClick(); };
     c.Change = [&w]() { w.Listbox1_Change(); };
     // Listbox1's clicks and selection changes are not wrapped in Waits, so the list can still be
     // browsed during a long command.
     c.MouseDown = [&w](int x, int y) { return w.Listbox1_MouseDown(x, y); };
     c.ConstructContextualMenu = [&w](fw::MenuItem& base, int x, int y) { return w.Listbox1_ConstructContextualMenu(base, x, y); };
     // The menu itself can still be built during a long command. Choosing an item then does
     // nothing and answers false.
     c.ContextualMenuAction = Waits([&w](fw::MenuItem& item) { return w.Listbox1_ContextualMenuAction(item); });
     // Not wrapped in Waits, so the active photo keeps following its row even when a running
     // command is what moves or removes rows.
     c.RowsChanged = [&w]() { w.Listbox1_RowsChanged(); };
   }},
  {"EditField1", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("EditField1");
     // KeyDown returns the handler's bool as the event's answer. Whether the key is then also
     // handled by the field depends on that answer.
     c.KeyDown = [&w](const std::string& key) { return w.EditField1_KeyDown(key); };
     c.LostFocus = [&w]() { w.EditField1_LostFocus(); };
     c.GotFocus = [&w]() { w.EditField1_GotFocus(); };
     c.TextChange = [&w]() { w.EditField1_TextChange(); };
   }},
  {"CustomButton1", [](Window1& w) {
     // CustomButton comes from the program's own app folder rather than fw, so it is looked up
     // under that type.
     auto& c = w.Control<CustomButton>("CustomButton1");
     c.MouseDown = [&w](int x, int y) { return w.CustomButton1_MouseDown(x, y); };
   }},
  {"PopupMenu2", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("PopupMenu2");
     c.Change = [&w]() { w.PopupMenu2_Change(); };
   }},
  {"PopupMenu3", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("PopupMenu3");
     c.Change = [&w]() { w.PopupMenu3_Change(); };
   }},
  {"EditField5", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("EditField5");
     // GotFocus is installed before LostFocus here, the reverse of EditField1, following the order
     // in which this control's events are installed.
     c.GotFocus = [&w]() { w.EditField5_GotFocus(); };
     c.LostFocus = [&w]() { w.EditField5_LostFocus(); };
     c.KeyDown = [&w](const std::string& key) { return w.EditField5_KeyDown(key); };
     c.TextChange = [&w]() { w.EditField5_TextChange(); };
   }},
  {"CheckBox1", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox1");
     c.Action = [&w]() { w.CheckBox1_Action(); };
   }},
  {"CheckBox2", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox2");
     c.Action = [&w]() { w.CheckBox2_Action(); };
   }},
  {"CheckBox3", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox3");
     c.Action = [&w]() { w.CheckBox3_Action(); };
   }},
  {"CheckBox4", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox4");
     c.Action = [&w]() { w.CheckBox4_Action(); };
   }},
  {"CheckBox5", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox5");
     c.Action = [&w]() { w.CheckBox5_Action(); };
   }},
  {"CustomButton2", [](Window1& w) {
     auto& c = w.Control<CustomButton>("CustomButton2");
     c.MouseDown = [&w](int x, int y) { return w.CustomButton2_MouseDown(x, y); };
   }},
  {"Slider5", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider5");
     // Slider changes are not wrapped in Waits, so they take effect even while a long command
     // runs.
     c.ValueChanged = [&w]() { w.Slider5_ValueChanged(); };
   }},
  {"Slider6", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider6");
     c.ValueChanged = [&w]() { w.Slider6_ValueChanged(); };
   }},
  {"Slider7", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider7");
     c.ValueChanged = [&w]() { w.Slider7_ValueChanged(); };
   }},
  {"Slider8", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider8");
     c.ValueChanged = [&w]() { w.Slider8_ValueChanged(); };
   }},
  {"Listbox4", [](Window1& w) {
     auto& c = w.Control<fw::ListBox>("Listbox4");
     c.DoubleClick = [&w]() { w.Listbox4_DoubleClick(); };
   }},
  {"BevelButton14", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton14");
     c.Action = [&w]() { w.BevelButton14_Action(); };
   }},
  {"BevelButton15", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton15");
     c.Action = [&w]() { w.BevelButton15_Action(); };
   }},
  {"BevelButton16", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton16");
     c.Action = [&w]() { w.BevelButton16_Action(); };
   }},
  {"ComboBox1", [](Window1& w) {
     auto& c = w.Control<fw::ComboBox>("ComboBox1");
     // The same three events as ComboBox2, installed in a different order. Each event gets its own
     // handler, so the order affects only which assignment comes first.
     c.Change = [&w]() { w.ComboBox1_Change(); };
     c.KeyDown = [&w](const std::string& key) { return w.ComboBox1_KeyDown(key); };
     c.LostFocus = [&w]() { w.ComboBox1_LostFocus(); };
   }},
  {"ComboBox2", [](Window1& w) {
     auto& c = w.Control<fw::ComboBox>("ComboBox2");
     c.LostFocus = [&w]() { w.ComboBox2_LostFocus(); };
     c.KeyDown = [&w](const std::string& key) { return w.ComboBox2_KeyDown(key); };
     c.Change = [&w]() { w.ComboBox2_Change(); };
   }},
  {"BevelButton17", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton17");
     c.Action = [&w]() { w.BevelButton17_Action(); };
   }},
  {"Slider9", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider9");
     c.ValueChanged = [&w]() { w.Slider9_ValueChanged(); };
   }},
  {"BevelButton5", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton5");
     c.Action = [&w]() { w.BevelButton5_Action(); };
   }},
  {"Slider11", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider11");
     c.ValueChanged = [&w]() { w.Slider11_ValueChanged(); };
   }},
  {"Slider10", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider10");
     c.ValueChanged = [&w]() { w.Slider10_ValueChanged(); };
   }},
  {"Slider12", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider12");
     c.ValueChanged = [&w]() { w.Slider12_ValueChanged(); };
   }},
  {"Slider13", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider13");
     c.ValueChanged = [&w]() { w.Slider13_ValueChanged(); };
   }},
  {"Slider14", [](Window1& w) {
     auto& c = w.Control<fw::Slider>("Slider14");
     c.ValueChanged = [&w]() { w.Slider14_ValueChanged(); };
   }},
  {"Timer1", [](Window1& w) {
     auto& c = w.Control<fw::Timer>("Timer1");
     // Timer ticks that fall during a long command are dropped, not queued. The next tick after
     // the command ends runs the handler as usual.
     c.Action = Waits([&w]() { w.Timer1_Action(); });
   }},
  {"Canvas1", [](Window1& w) {
     auto& c = w.Control<fw::Canvas>("Canvas1");
     c.MouseDown = [&w](int x, int y) { return w.Canvas1_MouseDown(x, y); };
   }},
  {"BevelButton4", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton4");
     c.Action = Waits([&w]() { w.BevelButton4_Action(); });
   }},
  {"Listbox3", [](Window1& w) {
     auto& c = w.Control<fw::ListBox>("Listbox3");
     c.DoubleClick = [&w]() { w.Listbox3_DoubleClick(); };
     c.ConstructContextualMenu = [&w](fw::MenuItem& base, int x, int y) { return w.Listbox3_ConstructContextualMenu(base, x, y); };
     c.ContextualMenuAction = Waits([&w](fw::MenuItem& item) { return w.Listbox3_ContextualMenuAction(item); });
     // Unlike Listbox1, this list's MouseDown waits. During a long command it answers false, so
     // the list's own click handling still runs.
     c.MouseDown = Waits([&w](int x, int y) { return w.Listbox3_MouseDown(x, y); });
   }},
  {"BevelButton7", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton7");
     c.Action = Waits([&w]() { w.BevelButton7_Action(); });
   }},
  {"PopupMenu4", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("PopupMenu4");
     c.Change = [&w]() { w.PopupMenu4_Change(); };
   }},
  {"PopupMenu6", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("PopupMenu6");
     c.Change = [&w]() { w.PopupMenu6_Change(); };
   }},
  {"video_height", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("video_height");
     // The size fields bind only LostFocus and KeyDown; a typed value gets no TextChange handler.
     c.LostFocus = [&w]() { w.video_height_LostFocus(); };
     c.KeyDown = [&w](const std::string& key) { return w.video_height_KeyDown(key); };
   }},
  {"video_width", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("video_width");
     c.LostFocus = [&w]() { w.video_width_LostFocus(); };
     c.KeyDown = [&w](const std::string& key) { return w.video_width_KeyDown(key); };
   }},
  {"Make_ISO", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("Make_ISO");
     c.Action = [&w]() { w.Make_ISO_Action(); };
   }},
  {"BevelButton10", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton10");
     c.Action = Waits([&w]() { w.BevelButton10_Action(); });
   }},
  {"BevelButton11", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton11");
     c.Action = Waits([&w]() { w.BevelButton11_Action(); });
   }},
  {"BevelButton12", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton12");
     c.Action = Waits([&w]() { w.BevelButton12_Action(); });
   }},
  {"Change_name", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("Change_name");
     c.LostFocus = [&w]() { w.Change_name_LostFocus(); };
     c.ConstructContextualMenu = [&w](fw::MenuItem& base, int x, int y) { return w.Change_name_ConstructContextualMenu(base, x, y); };
     // The name field's menu action is not wrapped in Waits, unlike the menu actions of the two
     // lists.
     c.ContextualMenuAction = [&w](fw::MenuItem& item) { return w.Change_name_ContextualMenuAction(item); };
   }},
  {"Codec_video", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Codec_video");
     c.Change = [&w]() { w.Codec_video_Change(); };
     // The output setting popups bind MouseExit. Per the header, leaving one on another row than
     // its first returns the export to manual settings.
     c.MouseExit = [&w]() { w.Codec_video_MouseExit(); };
   }},
  {"Bitrate_video", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Bitrate_video");
     c.MouseExit = [&w]() { w.Bitrate_video_MouseExit(); };
   }},
  {"Aspect_ratio", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Aspect_ratio");
     c.MouseExit = [&w]() { w.Aspect_ratio_MouseExit(); };
   }},
  {"Extension", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Extension");
     c.Change = [&w]() { w.Extension_Change(); };
   }},
  {"Codec_audio", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Codec_audio");
     c.MouseExit = [&w]() { w.Codec_audio_MouseExit(); };
   }},
  {"Sample_rate", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Sample_rate");
     c.MouseExit = [&w]() { w.Sample_rate_MouseExit(); };
   }},
  {"Bitrate_audio", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Bitrate_audio");
     c.MouseExit = [&w]() { w.Bitrate_audio_MouseExit(); };
   }},
  {"Categorie", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("Categorie");
     // Categorie binds only Change; it has no MouseExit handler like the output setting popups.
     c.Change = [&w]() { w.Categorie_Change(); };
   }},
  {"EditField8", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("EditField8");
     c.KeyDown = [&w](const std::string& key) { return w.EditField8_KeyDown(key); };
     c.LostFocus = [&w]() { w.EditField8_LostFocus(); };
     c.TextChange = [&w]() { w.EditField8_TextChange(); };
   }},
  {"BevelButton13", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton13");
     c.Action = [&w]() { w.BevelButton13_Action(); };
   }},
  {"CheckBox9", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox9");
     c.Action = [&w]() { w.CheckBox9_Action(); };
   }},
  {"CheckBox10", [](Window1& w) {
     auto& c = w.Control<fw::CheckBox>("CheckBox10");
     c.Action = [&w]() { w.CheckBox10_Action(); };
   }},
  {"PopupMenu7", [](Window1& w) {
     auto& c = w.Control<fw::PopupMenu>("PopupMenu7");
     c.Change = [&w]() { w.PopupMenu7_Change(); };
   }},
  {"video_height1", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("video_height1");
     c.LostFocus = [&w]() { w.video_height1_LostFocus(); };
     // The second pair of size fields is bound like video_height and video_width, with its own
     // handlers.
     c.KeyDown = [&w](const std::string& key) { return w.video_height1_KeyDown(key); };
   }},
  {"video_width1", [](Window1& w) {
     auto& c = w.Control<fw::EditField>("video_width1");
     c.LostFocus = [&w]() { w.video_width1_LostFocus(); };
     c.KeyDown = [&w](const std::string& key) { return w.video_width1_KeyDown(key); };
   }},
  {"BevelButton18", [](Window1& w) {
     auto& c = w.Control<fw::BevelButton>("BevelButton18");
     // This button waits like the other buttons that can start a long command.
     c.Action = Waits([&w]() { w.BevelButton18_Action(); });
   }},
  };
  return binders;
}

}  // namespace

// A name with no entry binds nothing, so controls without events need no binder.
void Window1::BindHandlers(const std::string& name) {
  const auto& binders = Binders();
  auto it = binders.find(name);
  // Running a binder assigns each event's std::function, replacing whatever was there. Binding the
  // same control twice therefore leaves one handler per event, not two.
  if (it != binders.end()) it->second(*this);
}
