// The batch dialogs: each sets one value on every ticked photo of the photo list at once.
//
// Each is a modal dialog with "Continuer" (writes the value into the record of every ticked
// row, then closes) and "Annuler" (closes, nothing changes). At most one instance of each exists;
// instance() gives it, made anew after the last one closed, so every opening starts from the
// design values. The dialogs know nothing of the active photo, the settings panel or the preview.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Module1.h"
#include "framework/ui/Window.h"

// The frame the five dialogs share.
class BatchDialog : public fw::Window {
 public:
  // The frame count that the duration dialogs compute and write; the others do not use it.
  std::int32_t nbr_image = 0;

  void PushButton2_Action();

 protected:
  // Window size and title; the other window properties are the same for all five.
  void LayoutBatch(const std::string& title, int width, int height);
  // "Continuer" at (left, top) and "Annuler" at (cancelLeft, top).
  void CreateButtons(int left, int cancelLeft, int top);
  void AddMenuHandlers() override {}
  // Reads, changes and stores back the record of every ticked row of the photo list, in list
  // order (the row count is read again before each row); redraws each changed row on request.
  static void ApplyToTickedRows(const std::function<void(Module1::photo&)>& set, bool redraw);

  virtual void PushButton1_Action() = 0;
};

// The two duration dialogs: a time-code field, read back into frames by "Continuer".
class DurationDialog : public BatchDialog {
 public:
  void EditField1_TextChange();
  void EditField1_LostFocus();
  void PushButton1_Action() override;
  void Event_Open() override;

 protected:
  void CreateControls() override;
  virtual void Store(Module1::photo& p) const = 0;
};

// "Durée image": the display time of every ticked photo.
class Windows_Time : public DurationDialog {
 public:
  static Windows_Time& instance() { return fw::Window::Implicit<Windows_Time>(); }

 protected:
  void Layout() override { LayoutBatch("Durée image", 300, 94); }
  void Store(Module1::photo& p) const override { p.duration = nbr_image; }

 private:
  friend class fw::Window;
  Windows_Time() = default;
};

// "Durée transition": the transition time of every ticked photo.
class Windows_TimeTransition : public DurationDialog {
 public:
  static Windows_TimeTransition& instance() { return fw::Window::Implicit<Windows_TimeTransition>(); }

 protected:
  void Layout() override { LayoutBatch("Durée transition", 300, 94); }
  void Store(Module1::photo& p) const override { p.duration_transition = nbr_image; }

 private:
  friend class fw::Window;
  Windows_TimeTransition() = default;
};

// "Transition": a family popup and the transitions of that family, tagged with their codes.
class Windows_Transition : public BatchDialog {
 public:
  static Windows_Transition& instance() { return fw::Window::Implicit<Windows_Transition>(); }

  void PushButton1_Action() override;
  void PopupMenu1_Change() {}
  void PopupMenu2_Change();
  void Event_Open() override;

 protected:
  void Layout() override { LayoutBatch("Transition", 359, 86); }
  void CreateControls() override;

 private:
  friend class fw::Window;
  Windows_Transition() = default;
};

// The event and place dialogs: a combo box offering the main window's events or places.
class TextBatchDialog : public BatchDialog {
 public:
  void PushButton1_Action() override;
  void Event_Open() override;

 protected:
  void CreateControls() override;
  // The label, the main window's list copied at opening and the field written.
  virtual const char* Label() const = 0;
  virtual const char* SourceList() const = 0;
  virtual void Store(Module1::photo& p, const std::string& text) const = 0;
};

class Windows_Evenement : public TextBatchDialog {
 public:
  static Windows_Evenement& instance() { return fw::Window::Implicit<Windows_Evenement>(); }

 protected:
  void Layout() override { LayoutBatch("Evenement", 300, 94); }
  const char* Label() const override { return "Evenement"; }
  const char* SourceList() const override { return "ComboBox1"; }
  void Store(Module1::photo& p, const std::string& text) const override { p.evenement.Set(text); }

 private:
  friend class fw::Window;
  Windows_Evenement() = default;
};

class Windows_Lieu : public TextBatchDialog {
 public:
  static Windows_Lieu& instance() { return fw::Window::Implicit<Windows_Lieu>(); }

 protected:
  void Layout() override { LayoutBatch("Lieu", 300, 94); }
  const char* Label() const override { return "Lieu"; }
  const char* SourceList() const override { return "ComboBox2"; }
  void Store(Module1::photo& p, const std::string& text) const override { p.lieu.Set(text); }

 private:
  friend class fw::Window;
  Windows_Lieu() = default;
};
