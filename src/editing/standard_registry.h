#pragma once
// The editor's own registry (render/registry.h): the four object kinds, entrances, exits,
// chests and events, each one row with its list, boxes, overlays, Add New item, defaults and
// dialog, and the View items of no kind. Rows are in Add New menu order.

#include "render/registry.h"

namespace varnel {

// A fresh copy each call; its rows are sound (Faults() is empty).
Registry StandardRegistry();

// The editor's own registry, built once, for callers that take no other (the command line,
// the room tools). It never changes.
const Registry& DefaultRegistry();

}  // namespace varnel
