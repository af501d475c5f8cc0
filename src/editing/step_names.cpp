/*
 * Maps enum values to undo labels: a drag mode gives a whole phrase, an object step a verb joined
 * to the kind's name.
 */
#include "editing/step_names.h"

namespace varnel {

namespace {

// A value outside the four kinds gives an empty name, which leaves ObjectStepName with just the
// verb and its space.
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Entrance: return "Character Start";
    case ObjectKind::Exit: return "Exit Area";
    case ObjectKind::Event: return "Event Area";
    case ObjectKind::Chest: return "Treasure Chest";
  }
  return "";
}

}  // namespace

std::string DragStepName(DragMode mode) {
  switch (mode) {
    case DragMode::None: return {};
    case DragMode::EventMove: return "Move Event Area";
    // Both directions share one label.
    case DragMode::EventWidth:
    case DragMode::EventHeight: return "Resize Event Area";
    case DragMode::ExitMove: return "Move Exit Area";
    case DragMode::ExitWidth:
    case DragMode::ExitHeight: return "Resize Exit Area";
    case DragMode::ChestMove: return "Move Treasure Chest";
    case DragMode::ScreenStartMove: return "Move Screen Start";
    case DragMode::CharacterStartMove: return "Move Character Start";
    case DragMode::ScrollBoxMove: return "Move Scroll Limits";
    case DragMode::ScrollBoxWidth:
    case DragMode::ScrollBoxHeight: return "Resize Scroll Limits";
  }
  return {};
}

std::string ObjectStepName(ObjectStep step, ObjectKind kind) {
  // Whatever is neither Add nor Edit reads as Delete. Edit with Exit gives "Edit Exit Area".
  const char* verb = step == ObjectStep::Add ? "Add " : step == ObjectStep::Edit ? "Edit " : "Delete ";
  return std::string(verb) + KindName(kind);
}

}  // namespace varnel
