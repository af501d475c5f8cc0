// Build tool: writes the editor's icon as PNG files for the desktop's icon theme,
// OUTDIR/NxN/apps/NAME.png for each size N given.
//   render_icon OUTDIR NAME SIZE...

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "ui/editor_icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: render_icon OUTDIR NAME SIZE...\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");  // no display at build time
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "render_icon: bad size %s\n", argv[i]);
      return 2;
    }
    const QString folder = QString("%1/%2x%2/apps").arg(out).arg(size);
    if (!QDir().mkpath(folder) || !varnel::ui::RenderEditorIcon(size).save(folder + "/" + name + ".png", "PNG")) {
      std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
