#include "ui/run_editor.h"

#include <QApplication>
#include <QMainWindow>

namespace varnel::ui {

int RunEditor(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("Varnel RPG Map Editor");
  w.resize(400, 400);
  w.show();
  return app.exec();
}

}  // namespace varnel::ui
