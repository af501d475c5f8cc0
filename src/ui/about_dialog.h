#pragma once
// "About Varnel Map Editor".

#include "version.h"

class QWidget;

namespace varnel::ui {

inline constexpr const char* kProgramVersion = "Version " VARNEL_VERSION_TEXT;  // "Version 0.81 ALPHA"
inline constexpr const char* kEditionText = "Main Version";
inline constexpr const char* kCreditLine = "by the Varnel editor team";
inline constexpr const char* kWebAddress = "https://varnel-editor.example/";

// Modal; OK and Escape close it. Returns 1 for OK, 2 for Escape or the close box.
int RunAboutDialog(QWidget* owner);

}  // namespace varnel::ui
