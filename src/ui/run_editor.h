#pragma once

#include <QStringList>
#include <cstdint>
#include <string>

namespace varnel::ui {

// varnel-editor [options] [ROM [ROOM]]: a ROM to open at start with its room in hexadecimal (0
// when left out), or a map definition file (*.vnm) to open instead.
struct EditorArguments {
  bool ok = true;          // false: `message` says what was wrong
  bool help = false;       // -h, --help: print `message` and stop
  bool version = false;    // -v, --version: print `message` and stop
  std::string rom;         // empty: start without a room
  uint32_t room = 0;
  std::string mapDefinition;  // a *.vnm given in place of the ROM
  std::string message;
};
// `arguments` as QCoreApplication::arguments() gives them (program name first).
EditorArguments ParseEditorArguments(const QStringList& arguments);

// Creates the window set and runs the event loop; returns the process exit code.
int RunEditor(int argc, char** argv);

}  // namespace varnel::ui
