/*
 * Shows a Picture, converted by detail::ShownImage, in a centred QLabel and keeps the Picture
 * itself, so Image returns what was set rather than the pixmap.
 */
#include "framework/ui/ImageWell.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "framework/ui/UiInternal.h"

namespace fw {

ImageWell::ImageWell(Window& owner, const std::string& name) : Control(owner, name, new QLabel) {
  static_cast<QLabel*>(widget_)->setAlignment(Qt::AlignCenter);
  SetAcceptFocus(false);
}

void ImageWell::SetImage(const Picture& image) {
  image_ = image;
  auto* label = static_cast<QLabel*>(widget_);
  // A null picture clears the pixmap and leaves the label empty.
  if (!image.IsNull()) {
    QImage shown = detail::ShownImage(image);
    label->setPixmap(QPixmap::fromImage(shown));
  } else {
    label->setPixmap(QPixmap());
  }
}

}  // namespace fw
