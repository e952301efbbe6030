/*
 * Shows a codec choice and a quality slider from 1 to 100. Run loads the given settings into the
 * controls, shows the dialog modally and, only when OK closed it, copies back result_. Load seeds
 * result_ from the settings, so any field the dialog does not touch comes back unchanged. OK
 * writes the chosen type, if a row is selected, and the slider's value into result_ and sets
 * accepted_; Annuler only closes.
 */
#include "movie/CompressionDialog.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/Application.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"

CompressionDialog& CompressionDialog::instance() { return fw::Window::Implicit<CompressionDialog>(); }

// Codes without a case here show as the code itself.
std::string CompressionDialog::TypeCaption(const std::string& type) {
  if (type == "avc1") return "H.264";
  if (type == "mp4v") return "MPEG-4";
  if (type == "cvid") return "Cinepak";
  if (type == "mjpa") return "Motion JPEG A";
  if (type == "mjpb") return "Motion JPEG B";
  return type;
}

void CompressionDialog::Layout() {
  SetTitle("Réglages de compression");
  SetSize(320, 140);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(false);
  SetMaximizeButton(false);
}

void CompressionDialog::CreateControls() {
  auto& typeLabel = AddControl<fw::StaticText>("StaticText1");
  typeLabel.SetBounds(14, 16, 100, 20);
  typeLabel.SetText("Compression");
  auto& types = AddControl<fw::PopupMenu>("PopupMenu1");
  types.SetBounds(120, 14, 186, 22);
  // Each row carries its type code as its tag, which Load compares and OK reads; the caption is
  // only for display.
  for (const std::string& type : fw::CompressionTypes()) types.AddRow(TypeCaption(type), type);

  auto& qualityLabel = AddControl<fw::StaticText>("StaticText2");
  qualityLabel.SetBounds(14, 52, 100, 20);
  qualityLabel.SetText("Qualité");
  auto& quality = AddControl<fw::Slider>("Slider1");
  quality.SetBounds(120, 50, 186, 22);
  quality.SetMinimum(1);
  quality.SetMaximum(100);
  quality.SetLineStep(1);
  quality.SetPageStep(20);
  quality.SetValue(100);
  auto& low = AddControl<fw::StaticText>("StaticText3");
  low.SetBounds(120, 72, 80, 16);
  low.SetText("Basse");
  auto& high = AddControl<fw::StaticText>("StaticText4");
  high.SetBounds(226, 72, 80, 16);
  high.SetText("Optimale");
  high.SetTextAlign(3);

  auto& ok = AddControl<fw::PushButton>("PushButton1");
  ok.SetBounds(226, 104, 80, 20);
  ok.SetCaption("OK");
  ok.SetDefault(true);
  ok.Action = [this] { PushButton1_Action(); };
  auto& cancel = AddControl<fw::PushButton>("PushButton2");
  cancel.SetBounds(134, 104, 80, 20);
  cancel.SetCaption("Annuler");
  cancel.SetCancel(true);
  cancel.Action = [this] { PushButton2_Action(); };
}

void CompressionDialog::Load(const fw::CompressionSettings& settings) {
  auto& types = Control<fw::PopupMenu>("PopupMenu1");
  // A type the dialog does not offer (or none) selects no row: OK then keeps it.
  int row = -1;
  // When several rows carry the same tag, the last one wins.
  for (int i = 0; i < types.ListCount(); ++i)
    if (types.RowTag(i).StringValue() == settings.type) row = i;
  types.SetListIndex(row);
  // A NaN or infinite quality becomes 100; the rest is clamped to 1-100 and rounded half away from
  // zero, so 0.4 shows 1 and 55.5 shows 56.
  const double q = std::isfinite(settings.quality) ? settings.quality : 100.0;
  Control<fw::Slider>("Slider1").SetValue(static_cast<int>(std::lround(std::clamp(q, 1.0, 100.0))));
  result_ = settings;
  // Reset so an OK from an earlier showing of the same instance does not count for this one.
  accepted_ = false;
}

void CompressionDialog::PushButton1_Action() {
  const auto& types = Control<fw::PopupMenu>("PopupMenu1");
  // With no row selected, the type Load kept in result_ stays.
  if (types.ListIndex() >= 0) result_.type = types.RowTag(types.ListIndex()).StringValue();
  result_.quality = Control<fw::Slider>("Slider1").Value();
  accepted_ = true;
  Close();
}

void CompressionDialog::PushButton2_Action() { Close(); }

bool CompressionDialog::Run(fw::CompressionSettings& settings) {
  CompressionDialog& dialog = instance();
  dialog.Load(settings);
  // Escape answers the dialog ("Annuler"): it is no request to stop the export that shows it.
  fw::Application* app = fw::Application::Instance();
  // Read before the dialog shows, so a stop requested earlier survives, while the flag that Escape
  // raises during the dialog is cleared.
  const bool stopAsked = app && app->UserCancelled();
  dialog.ShowModal();
  if (app && !stopAsked) app->ResetUserCancelled();
  // Read at once: a closed dialog goes on the next pass of the event loop.
  if (!dialog.accepted_) return false;
  settings = dialog.result_;
  return true;
}
