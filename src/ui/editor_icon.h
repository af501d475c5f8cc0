#pragma once
// The program's icon, drawn from the one SVG the editor carries (resources/icon.svg): the window
// icon, and the PNG sizes the build installs for the desktop.

#include <QIcon>
#include <QImage>

namespace varnel::ui {

// The icon at size x size pixels (transparent where the drawing leaves it so).
QImage RenderEditorIcon(int size);
// Every usual size in one icon (needs the GUI application).
QIcon EditorIcon();

}  // namespace varnel::ui
