#pragma once
// The editor's tile sheet and palette file commands: the 8x8 editor's "Export Sheet..." and
// "Import Sheet..." (with the editor's current palette row), and the palette dialog's
// "Export..." and "Import..." (with its working colours). The file is chosen through the
// hooks' chooser; refusals are shown in a box and change nothing.

#include <optional>

#include "sheets/palette_file.h"
#include "ui/editor_shared.h"

namespace varnel::ui {

inline constexpr const char* kSheetImportCaption = "Couldn't import tile sheet:";
inline constexpr const char* kPaletteImportCaption = "Couldn't import palette:";

// Writes the room's tiles as a PNG with row CurrentPaletteRow's colours. True when written.
bool ExportTileSheetCommand(QWidget* owner, MapViewHooks& hooks, StatusSink& status);
// Reads a sheet and stores it into GFX as one step of the document. True when stored.
bool ImportTileSheetCommand(QWidget* owner, MapViewHooks& hooks, StatusSink& status);

// Writes `colours` as a GIMP (.gpl, also for other names) or JASC-PAL (.pal) palette.
bool ExportPaletteCommand(QWidget* owner, EditorChooser& chooser, Reporter& reporter, const PaletteColourSet& colours,
                          const std::string& name);
// The 128 colours of a palette file the user chose; nothing after a cancel or a refusal (shown).
std::optional<PaletteColourSet> ImportPaletteCommand(QWidget* owner, EditorChooser& chooser, Reporter& reporter);

}  // namespace varnel::ui
