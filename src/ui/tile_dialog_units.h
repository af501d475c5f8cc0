#pragma once
// Layouts are given in units made for an 8-point sans-serif font: dialog
// units, where one horizontal unit is a quarter of the font's average character width and one
// vertical unit an eighth of its height (6 and 13 pixels for that font), and a few window and
// status sizes in that font's pixels. Both scale with the running font, so that its texts fit
// as the 8-point font's did and the proportions stay.

#include <QApplication>
#include <QFontMetrics>
#include <QRect>
#include <algorithm>

namespace varnel::ui {

struct FontBaseUnits {
  int x, y;  // average character width and height, pixels
};

// The running font's base units: the average width of the 52 letters, as dialog units are
// measured, and the line height.
inline FontBaseUnits RunningBaseUnits() {
  const QFontMetrics fm(QApplication::font());
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {std::max(1, (letters / 26 + 1) / 2), std::max(1, fm.height())};
}

inline constexpr FontBaseUnits kLayoutBaseUnits{6, 13};

inline QRect DialogUnits(int x, int y, int w, int h) {
  const FontBaseUnits b = RunningBaseUnits();
  return QRect(x * b.x / 4, y * b.y / 8, w * b.x / 4, h * b.y / 8);
}

// A width in the 8-point layout font's pixels, for the running font; never below it.
inline int ScaledWidth(int layoutPixels) {
  return std::max(layoutPixels, layoutPixels * RunningBaseUnits().x / kLayoutBaseUnits.x);
}

}  // namespace varnel::ui
