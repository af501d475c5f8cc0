#include "editing/step_names.h"

#include "editing/object_editors.h"
#include "render/view_items.h"

namespace varnel {

std::string DragStepName(DragMode mode) {
  if (mode == DragMode::None) return {};
  // The row whose box the drag moves or resizes names it.
  for (const ViewItem& item : ViewItems()) {
    if (!item.dragName) continue;
    if (item.move == mode) return std::string("Move ") + item.dragName;
    if (item.width == mode || item.height == mode) return std::string("Resize ") + item.dragName;
  }
  return {};
}

std::string ObjectStepName(ObjectStep step, ObjectKind kind) {
  const ObjectEditor* editor = EditorOf(kind);
  if (!editor) return {};
  const char* verb = step == ObjectStep::Add ? "Add " : step == ObjectStep::Edit ? "Edit " : "Delete ";
  return std::string(verb) + editor->stepName;
}

}  // namespace varnel
