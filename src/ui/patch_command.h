#pragma once
// File > "Create Patch...": the patch of the image as last saved against its original. The
// original is asked for once per image and remembered in the settings; the patch's name says
// its format (.ips IPS, otherwise BPS).

#include "ui/editor_shared.h"

namespace varnel::ui {

inline constexpr const char* kPatchErrorCaption = "Couldn't create patch:";

// True when a patch was written. `image` is the ROM image the room is open from; empty asks
// for one. `unsaved`: the open room has changes the image does not hold yet (the status says so).
bool CreatePatchCommand(QWidget* owner, const std::string& image, bool unsaved, EditorChooser& chooser,
                        Reporter& reporter, StatusSink& status);

}  // namespace varnel::ui
