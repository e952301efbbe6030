/*
 * Implements the picture exporter: its settings dialog, the save that streams an encoded picture
 * into an AtomicFile, and the type-code lookups. RequestSettings hands outputType_ and quality_ to
 * the dialog, which writes the quality back only when OK closes it. SavePicture then passes
 * quality_ and the creator to WritePicture. It sorts a failure into one from opening, encoding or
 * committing, and records an errno for each.
 */
#include "framework/ui/GraphicsExporter.h"

#include <cerrno>
#include <iterator>

#include "framework/core/AtomicFile.h"
#include "framework/core/PictureWriters.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

namespace fw {

namespace {

struct QualityStep {
  const char* caption;
  int quality;
};
// The popup rows run lowest quality first, and each row's tag is its quality; Load relies on this
// ascending order.
constexpr QualityStep kQualitySteps[] = {
    {"Minimale", 0}, {"Basse", 256}, {"Normale", 512}, {"Haute", 768}, {"Maximale", 1023},
};

// The exporter's own settings dialog.
class ExporterSettingsDialog : public Window {
 public:
  // Shows the dialog for `type` from `quality`; true and `quality` changed when "OK" closed it.
  static bool Run(const std::string& type, int& quality) {
    auto& dialog = Window::Implicit<ExporterSettingsDialog>();
    dialog.Load(type, quality);
    dialog.ShowModal();
    // Read at once: a closed dialog goes on the next pass of the event loop.
    if (!dialog.accepted_) return false;
    quality = dialog.quality_;
    return true;
  }

 protected:
  void Layout() override {
    SetTitle("Réglages d'exportation");
    SetSize(300, 120);
    SetResizable(false);
    SetCloseButton(true);
    SetMinimizeButton(false);
    SetMaximizeButton(false);
  }

  void CreateControls() override {
    auto& formatLabel = AddControl<StaticText>("StaticText1");
    formatLabel.SetBounds(14, 14, 80, 20);
    formatLabel.SetText("Format");
    auto& format = AddControl<StaticText>("StaticText2");
    format.SetBounds(100, 14, 186, 20);
    auto& qualityLabel = AddControl<StaticText>("StaticText3");
    qualityLabel.SetBounds(14, 46, 80, 20);
    qualityLabel.SetText("Qualité");
    auto& quality = AddControl<PopupMenu>("PopupMenu1");
    quality.SetBounds(100, 44, 186, 22);
    for (const QualityStep& step : kQualitySteps) quality.AddRow(step.caption, step.quality);
    // This text sits where the quality label would be; Load shows it only for types other than
    // JPEG.
    auto& none = AddControl<StaticText>("StaticText4");
    none.SetBounds(14, 46, 272, 20);
    none.SetText("Ce format n'a pas de réglage.");

    auto& ok = AddControl<PushButton>("PushButton1");
    ok.SetBounds(206, 86, 80, 20);
    ok.SetCaption("OK");
    ok.SetDefault(true);
    ok.Action = [this] {
      const auto& popup = Control<PopupMenu>("PopupMenu1");
      // OK stores the chosen row's tag, so an untouched quality of 600 comes back as 512; with no
      // row chosen, the value from Load is kept.
      if (popup.ListIndex() >= 0) quality_ = popup.RowTag(popup.ListIndex()).As<int>();
      accepted_ = true;
      Close();
    };
    auto& cancel = AddControl<PushButton>("PushButton2");
    cancel.SetBounds(114, 86, 80, 20);
    cancel.SetCaption("Annuler");
    cancel.SetCancel(true);
    // Cancel leaves accepted_ false, so Run returns false and the caller's quality stays as it
    // was.
    cancel.Action = [this] { Close(); };
  }

 private:
  friend class Window;
  ExporterSettingsDialog() = default;

  void Load(const std::string& type, int quality) {
    Control<StaticText>("StaticText2").SetText(PictureTypeName(type));
    const bool jpeg = type == "JPEG";
    Control<StaticText>("StaticText3").SetVisible(jpeg);
    Control<PopupMenu>("PopupMenu1").SetVisible(jpeg);
    Control<StaticText>("StaticText4").SetVisible(!jpeg);
    // The highest step that does not exceed the quality.
    int row = 0;
    // This needs the ascending table: a quality of 600 passes 0, 256 and 512, giving row 2
    // "Normale"; anything below 0 keeps row 0.
    for (int i = 0; i < static_cast<int>(std::size(kQualitySteps)); ++i)
      if (kQualitySteps[i].quality <= quality) row = i;
    Control<PopupMenu>("PopupMenu1").SetListIndex(row);
    quality_ = quality;
    accepted_ = false;
  }

  int quality_ = 512;
  bool accepted_ = false;
};

}  // namespace

// outputType_ is copied from type_, which is declared before it, because `type` has already been
// moved from.
QTGraphicsExporter::QTGraphicsExporter(std::string type) : type_(std::move(type)), outputType_(type_) {}

// The dialog describes the output type, not the type the exporter was made for.
bool QTGraphicsExporter::RequestSettings() { return ExporterSettingsDialog::Run(outputType_, quality_); }

bool QTGraphicsExporter::SavePicture(const FolderItem& file, const Picture& picture) {
  // The flag is cleared first so it only describes this save.
  pictureRefused_ = false;
  AtomicFile out(file);
  if (!out.IsOpen()) {
    error_ = out.LastErrorCode();
    return false;
  }
  PictureFileOptions options;
  options.quality = quality_;
  options.name = file.Name();
  options.creator = creator_;
  const bool written =
      WritePicture(picture, outputType_, options, [&out](const void* data, std::size_t size) { return out.Write(data, size); });
  if (!written) {
    // A failed write with no disk error code means the encoder refused the picture, which is
    // reported as EINVAL; otherwise the disk's errno is kept.
    pictureRefused_ = out.LastErrorCode() == 0;
    error_ = pictureRefused_ ? EINVAL : out.LastErrorCode();
    return false;
  }
  if (!out.Commit()) {
    error_ = out.LastErrorCode();
    return false;
  }
  // Success clears the previous error.
  error_ = 0;
  return true;
}

std::unique_ptr<QTGraphicsExporter> GetQTGraphicsExporter(std::string_view type) {
  // Types that CanWritePictureType rejects yield a null pointer instead of an exporter.
  if (!CanWritePictureType(type)) return nullptr;
  return std::make_unique<QTGraphicsExporter>(std::string(type));
}

std::string PictureTypeName(std::string_view type) {
  if (type == "JPEG") return "JPEG";
  if (type == "BMPf") return "BMP";
  if (type == "PNTG") return "MacPaint";
  if (type == "PNGf") return "PNG";
  if (type == "8BPS") return "Photoshop";
  if (type == "TPIC") return "Targa";
  if (type == ".SGI") return "SGI";
  return std::string(type);
}

}  // namespace fw
