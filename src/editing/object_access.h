#pragma once
// The four edited object lists addressed by kind: count, header index of a record, removal
// (objects/object_kinds.h), for the mouse editing, the Add New commands and the object dialogs.

#include "editing/object_drag.h"
#include "objects/object_kinds.h"
