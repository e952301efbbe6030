// Handlers whose behaviour belongs to parts of the program that are not written yet. Each is
// bound to its control already; its body moves to the part that owns it when that part is
// written, and its line here goes.
#include <string>

#include "mainwindow/Window1.h"

// Per-photo editing.
bool Window1::EditField1_KeyDown(const std::string& /*key*/) { return false; }
void Window1::EditField1_LostFocus() {}
void Window1::EditField1_GotFocus() {}
void Window1::EditField1_TextChange() {}
bool Window1::CustomButton1_MouseDown(int /*x*/, int /*y*/) { return false; }
void Window1::PopupMenu2_Change() {}
void Window1::PopupMenu3_Change() {}
void Window1::EditField5_GotFocus() {}
void Window1::EditField5_LostFocus() {}
bool Window1::EditField5_KeyDown(const std::string& /*key*/) { return false; }
void Window1::EditField5_TextChange() {}
void Window1::CheckBox1_Action() {}
void Window1::CheckBox2_Action() {}
void Window1::CheckBox3_Action() {}
void Window1::CheckBox4_Action() {}
void Window1::CheckBox5_Action() {}
bool Window1::CustomButton2_MouseDown(int /*x*/, int /*y*/) { return false; }
void Window1::Slider5_ValueChanged() {}
void Window1::Slider6_ValueChanged() {}
void Window1::Slider7_ValueChanged() {}
void Window1::Slider8_ValueChanged() {}
void Window1::Listbox4_DoubleClick() {}
void Window1::BevelButton14_Action() {}
void Window1::BevelButton15_Action() {}
void Window1::BevelButton16_Action() {}
void Window1::ComboBox1_Change() {}
bool Window1::ComboBox1_KeyDown(const std::string& /*key*/) { return false; }
void Window1::ComboBox1_LostFocus() {}
void Window1::ComboBox2_LostFocus() {}
bool Window1::ComboBox2_KeyDown(const std::string& /*key*/) { return false; }
void Window1::ComboBox2_Change() {}
void Window1::BevelButton17_Action() {}
void Window1::Slider9_ValueChanged() {}
void Window1::BevelButton5_Action() {}
void Window1::Slider11_ValueChanged() {}
void Window1::Slider10_ValueChanged() {}
void Window1::Slider12_ValueChanged() {}
void Window1::Slider13_ValueChanged() {}
void Window1::Slider14_ValueChanged() {}

// Slideshow default title.
void Window1::EditField8_LostFocus() {}
void Window1::BevelButton13_Action() {}

// Photo copy.
void Window1::BevelButton12_Action() {}
void Window1::Change_name_LostFocus() {}
bool Window1::Change_name_ConstructContextualMenu(fw::MenuItem& /*base*/, int /*x*/, int /*y*/) { return false; }
bool Window1::Change_name_ContextualMenuAction(fw::MenuItem& /*item*/) { return false; }
