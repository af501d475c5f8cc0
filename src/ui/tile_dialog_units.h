#pragma once
// Dialog layouts are given in dialog units of an 8-point sans-serif font: one horizontal unit is
// a quarter of the average character width (6 pixels), one vertical unit an eighth of its
// height (13 pixels).

#include <QRect>

namespace varnel::ui {

inline QRect DialogUnits(int x, int y, int w, int h) {
  return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

}  // namespace varnel::ui
