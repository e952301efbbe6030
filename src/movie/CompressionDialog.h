// The compression settings dialog: the codec and the quality of the exported movie.
#pragma once

#include <string>

#include "framework/movie/Movie.h"
#include "framework/ui/Window.h"

class CompressionDialog : public fw::Window {
 public:
  // The dialog's instance, made on first use.
  static CompressionDialog& instance();

  // Shows the dialog modally from `settings`; true and `settings` changed when "OK" closed it.
  static bool Run(fw::CompressionSettings& settings);

  void PushButton1_Action();
  void PushButton2_Action();

  // The name a compression type shows in the dialog ("avc1" -> "H.264").
  static std::string TypeCaption(const std::string& type);

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  friend class fw::Window;
  CompressionDialog() = default;
  void Load(const fw::CompressionSettings& settings);

  bool accepted_ = false;
  fw::CompressionSettings result_;
};
