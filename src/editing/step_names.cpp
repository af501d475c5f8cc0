/*
 * Builds the undo label of a drag or an object step from a verb and a registry name; an empty
 * string means the step has no name.
 */
#include "editing/step_names.h"


namespace varnel {

std::string DragStepName(DragMode mode, const Registry& registry) {
  // The box the drag holds names it, or else its kind.
  const BoxRef item = registry.FindBox(mode.box);
  if (mode == DragMode::None || !item.box) return {};
  // A box's own dragName wins over the stepName of its kind.
  const char* name = item.box->dragName ? item.box->dragName : item.kind->stepName;
  if (!name) return {};
  return std::string(mode.edge == DragEdge::Move ? "Move " : "Resize ") + name;
}

std::string ObjectStepName(ObjectStep step, ObjectKind kind, const Registry& registry) {
  const KindRow* row = registry.Find(kind);
  if (!row || !row->stepName) return {};
  const char* verb = step == ObjectStep::Add ? "Add " : step == ObjectStep::Edit ? "Edit " : "Delete ";
  return std::string(verb) + row->stepName;
}

}  // namespace varnel
