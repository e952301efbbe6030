/*
 * Builds a fixed-size dialog with a time-code field and two buttons. Keystrokes pass through
 * FilterTimeCode, leaving the field rewrites its text with Format_Time, and "Ajuster" turns the
 * text into a frame count at the main window's chosen rate, hands it to Adjust2Time and closes;
 * "Annuler" only closes.
 */
#include "movie/AdjustTime.h"

#include <string>

#include "editing/TimeCodeField.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "mainwindow/Window1.h"
#include "movie/Fitting.h"
#include "movie/TimeCode.h"

AdjustTime& AdjustTime::instance() { return fw::Window::Implicit<AdjustTime>(); }

void AdjustTime::Layout() {
  SetTitle("Ajustement la durée du diaporama");
  SetSize(272, 96);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(true);
  SetMaximizeButton(false);
}

void AdjustTime::CreateControls() {
  auto& label = AddControl<fw::StaticText>("StaticText1");
  label.SetBounds(14, 15, 100, 20);
  label.SetText("Nouvelle durée");
  label.SetTextAlign(0);

  auto& adjust = AddControl<fw::PushButton>("PushButton1");
  adjust.SetBounds(14, 56, 80, 20);
  adjust.SetCaption("Ajuster");
  adjust.SetDefault(true);
  adjust.Action = [this] { PushButton1_Action(); };

  auto& cancel = AddControl<fw::PushButton>("PushButton2");
  cancel.SetBounds(172, 56, 80, 20);
  cancel.SetCaption("Annuler");
  cancel.SetCancel(true);
  cancel.Action = [this] { PushButton2_Action(); };

  auto& field = AddControl<fw::EditField>("EditField1");
  field.SetBounds(156, 14, 96, 22);
  field.SetText("00:00:00:00");
  field.LostFocus = [this] { EditField1_LostFocus(); };
  field.TextChange = [this] { EditField1_TextChange(); };
}

void AdjustTime::EditField1_TextChange() { editing::FilterTimeCode(Control<fw::EditField>("EditField1")); }

void AdjustTime::EditField1_LostFocus() {
  auto& field = Control<fw::EditField>("EditField1");
  field.SetText(Module1::Format_Time(field.Text()));
}

void AdjustTime::PushButton1_Action() {
  auto& field = Control<fw::EditField>("EditField1");
  // The text is read in its normal form even when the field has not lost the focus since the
  // last keystroke (Return right after typing): a bare number is then frames, not hours.
  field.SetText(Module1::Format_Time(field.Text()));
  // Row 1 of the main window's PopupMenu6 selects 30000/1001 frames per second; every other row,
  // and no selection, counts at 25.
  const bool ntsc = Window1::instance().Control<fw::PopupMenu>("PopupMenu6").ListIndex() == 1;
  const double rate = ntsc ? 29.97002997002997 : 25.0;
  // The frame count depends on that rate, so the same text gives a different count under each
  // choice.
  Module1::Adjust2Time(Module1::TimeCodeFrames(field.Text(), rate));
  Close();
}

void AdjustTime::PushButton2_Action() { Close(); }
