#include "editing/step_names.h"

#include "editing/object_editors.h"
#include "render/view_items.h"

namespace varnel {

std::string DragStepName(DragMode mode) {
  // The row whose box the drag holds names it, or else the kind of its list.
  const ViewItem* item = ViewItemOfCommand(mode.box);
  if (mode == DragMode::None || !item || !item->list) return {};
  const ObjectEditor* editor = EditorOf(*item->list);
  const char* name = item->dragName ? item->dragName : editor ? editor->stepName : nullptr;
  if (!name) return {};
  return std::string(mode.edge == DragEdge::Move ? "Move " : "Resize ") + name;
}

std::string ObjectStepName(ObjectStep step, ObjectKind kind) {
  const ObjectEditor* editor = EditorOf(kind);
  if (!editor) return {};
  const char* verb = step == ObjectStep::Add ? "Add " : step == ObjectStep::Edit ? "Edit " : "Delete ";
  return std::string(verb) + editor->stepName;
}

}  // namespace varnel
