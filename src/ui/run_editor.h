#pragma once

namespace varnel::ui {

// Creates the window set and runs the event loop; returns the process exit code.
int RunEditor(int argc, char** argv);

}  // namespace varnel::ui
