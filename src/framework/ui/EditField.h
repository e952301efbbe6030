#pragma once

#include <string>

#include "framework/ui/Control.h"

namespace fw {

// A text field, one line or several. TextChange is raised whenever the text changes, typed or
// set by code (inside the setter); setting the text it already has raises nothing.
class EditField : public Control {
 public:
  EditField(Window& owner, const std::string& name);
  const char* ClassName() const override { return "EditField"; }

  std::string Text() const { return text_; }
  void SetText(const std::string& text);
  bool Multiline() const { return multiline_; }
  void SetMultiline(bool multiline);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // Most characters the field accepts; 0 for no limit. One-line fields only.
  int LimitText() const { return limitText_; }
  void SetLimitText(int limit);
  // Characters typed as dots.
  bool Password() const { return password_; }
  void SetPassword(bool on);
  // 0 default (left), 1 left, 2 centre, 3 right.
  int Alignment() const { return alignment_; }
  void SetAlignment(int alignment);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color color);

  // Selection, in characters.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::string SelText() const;
  // Replaces the selection (or inserts at the caret).
  void SetSelText(const std::string& text);

  std::function<void()> TextChange;

 private:
  void BuildWidget();
  void WidgetTextChanged();
  void ApplyLook();

  std::string text_;
  bool multiline_ = false;
  bool readOnly_ = false;
  int limitText_ = 0;
  bool password_ = false;
  int alignment_ = 0;
  Color textColor_ = 0;
  bool updating_ = false;
};

}  // namespace fw
