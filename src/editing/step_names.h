#pragma once
// The names the Edit menu gives the steps of the undo history ("Undo Paste 16x16 tile").

#include <string>

#include "editing/object_drag.h"

namespace varnel {

inline constexpr const char* kStepPasteMapTile = "Paste 16x16 tile";     // right click on the map
inline constexpr const char* kStepPaintMapTiles = "Paint 16x16 tiles";   // right drag over several tiles
inline constexpr const char* kStepFillMapTiles = "Fill 16x16 tiles";     // Shift+right drag
inline constexpr const char* kStepPaste8x8 = "Paste 8x8 tile";           // 8x8 editor, right click
inline constexpr const char* kStepWrite8x8 = "Write 8x8 tile";           // 8x8 editor, F1
inline constexpr const char* kStepPaste16x16 = "Paste 16x16 tile record"; // 16x16 editor, right click
inline constexpr const char* kStepWrite16x16 = "Write 16x16 tile";       // 16x16 editor, F1
inline constexpr const char* kStepPasteBack = "Paste background tile";   // background editor, right click
inline constexpr const char* kStepWriteBack = "Write background tile";   // background editor, F1
inline constexpr const char* kStepPalette = "Edit Map Palette";          // palette dialog, OK

// "Move Exit Area", "Resize Scroll Limits", ...; empty for DragMode::None.
// A drag of a box the registry does not know is unnamed.
std::string DragStepName(DragMode mode, const Registry& registry = DefaultRegistry());

enum class ObjectStep { Add, Edit, Delete };
// "Add Treasure Chest", "Edit Character Start", "Delete Event Area", ...
// "Add Treasure Chest", ...; empty for a kind without a row.
std::string ObjectStepName(ObjectStep step, ObjectKind kind, const Registry& registry = DefaultRegistry());

}  // namespace varnel
