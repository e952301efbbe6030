#pragma once

#include <string>

#include "framework/core/Picture.h"
#include "framework/ui/Control.h"

namespace fw {

// A picture shown centred in the control, at its own size.
class ImageWell : public Control {
 public:
  ImageWell(Window& owner, const std::string& name);
  const char* ClassName() const override { return "ImageWell"; }

  const Picture& Image() const { return image_; }
  void SetImage(const Picture& image);

 private:
  Picture image_;
};

}  // namespace fw
