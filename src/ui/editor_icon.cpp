#include "ui/editor_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources of a static library are registered by name, outside any namespace.
static void InitEditorResources() { Q_INIT_RESOURCE(resources); }

namespace varnel::ui {

QImage RenderEditorIcon(int size) {
  InitEditorResources();
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(":/icon.svg"));
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

QIcon EditorIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(RenderEditorIcon(size)));
  return icon;
}

}  // namespace varnel::ui
