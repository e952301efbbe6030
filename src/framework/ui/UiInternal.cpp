/*
 * Merges a picture with its optional mask into one ARGB image for drawing.
 */
#include "framework/ui/UiInternal.h"

namespace fw::detail {

QImage ShownImage(const Picture& picture) {
  QImage* image = picture.qimage();
  if (!image) return {};
  if (!picture.HasMask()) return *image;
  QImage mask = picture.Mask(false).qimage()->convertToFormat(QImage::Format_Grayscale8);
  // Inverted because an alpha channel treats white as opaque.
  mask.invertPixels();
  QImage shown = image->convertToFormat(QImage::Format_ARGB32);
  shown.setAlphaChannel(mask);
  return shown;
}

}  // namespace fw::detail
