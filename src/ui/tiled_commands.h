#pragma once
// File > "Export to Tiled..." and "Import from Tiled...": the room as a Tiled map and back, the
// import one edit of the document (one undo step); the saving is left to the user.

namespace varnel::ui {

class MainWindow;

void ExportToTiled(MainWindow& window);
void ImportFromTiled(MainWindow& window);

}  // namespace varnel::ui
