#pragma once
// The windows' command ids: menu items and the internal redraw commands the windows send one
// another. Here, below the editor's windows, because the registry (render/registry.h, built by
// editing/standard_registry.cpp) names the commands of its menu items.

namespace varnel {

enum CommandId : int {
  CMD_EXIT = 9000,
  CMD_OPEN_ROM = 9002,
  CMD_SAVE_ROM = 9003,
  CMD_OPEN_MAP = 9004,
  CMD_SAVE_MAP = 9005,
  CMD_EDITOR_8X8 = 9006,
  CMD_EDITOR_16X16 = 9007,
  CMD_ABOUT = 9009,
  CMD_SAVE_MAP_AS = 9010,
  CMD_MAP_PALETTE = 9011,
  CMD_EDITOR_BACK = 9012,
  CMD_VIEW_FOREGROUND = 9013,
  CMD_VIEW_BACKGROUND = 9014,
  CMD_EXPORT_BITMAP = 9015,
  CMD_VIEW_SCROLL_LIMITS = 9016,
  CMD_VIEW_SCREEN_START = 9017,
  CMD_VIEW_CHARACTER_START = 9018,
  CMD_VIEW_EXIT_AREAS = 9019,
  CMD_VIEW_CHESTS = 9020,
  CMD_VIEW_SPRITES = 9022,
  CMD_ADD_CHARACTER_START = 9023,
  CMD_ADD_EXIT = 9024,
  CMD_ADD_CHEST = 9025,
  CMD_ADD_SPRITE = 9027,
  CMD_VIEW_EXIT_TILES = 9028,
  CMD_VIEW_DIRECTION_TILES = 9029,
  CMD_VIEW_GRID = 9030,
  CMD_VIEW_EVENT_AREAS = 9031,
  CMD_ADD_EVENT = 9032,
  CMD_VIEW_EVENT_TILES = 9033,
  CMD_UNDO = 9040,
  CMD_REDO = 9041,
  CMD_CREATE_PATCH = 9042,  // File > Create Patch...
  // Additions of this editor: zoom and the tile tools.
  CMD_ZOOM_IN = 9100,
  CMD_ZOOM_OUT = 9101,
  CMD_ZOOM_ACTUAL = 9102,
  CMD_ZOOM_STEP_FIRST = 9103,  // 9103..9108: the zoom steps 1/4 .. 4
  CMD_ZOOM_STEP_LAST = 9108,
  CMD_VIEW_TILE_USAGE = 9110,
  CMD_VIEW_TILE_PALETTE = 9111,
  CMD_SAVE = 9120,         // File > "&Save": where the room was opened from or last saved to
  CMD_PREFERENCES = 9121,  // Edit > "&Preferences..."
  // Tiled maps, both ways.
  CMD_EXPORT_TILED = 9130,
  CMD_IMPORT_TILED = 9131,
  // The selection, stamps, fill and searches of the map (Edit menu, tile usage view).
  CMD_CUT = 9200,
  CMD_COPY = 9201,
  CMD_PASTE = 9202,
  CMD_SELECT_ALL = 9203,
  CMD_SAVE_STAMP = 9204,
  CMD_VIEW_STAMPS = 9205,
  CMD_FIND_IN_ALL_ROOMS = 9206,
  CMD_DROP_STAMP = 9207,  // Escape: the stamp is dropped, else the selection cleared
  // The world: the room browser, the world window, Back and Forward through the rooms visited.
  CMD_VIEW_ROOMS = 9140,
  CMD_VIEW_WORLD = 9141,
  CMD_GO_BACK = 9142,
  CMD_GO_FORWARD = 9143,
  CMD_REDRAW = 8000,        // render the whole view and present it now
  CMD_REDRAW_LATER = 8001,  // post CMD_REDRAW to oneself
};

}  // namespace varnel
