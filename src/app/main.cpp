// varnel-editor: the room editor's window.
#include "ui/run_editor.h"

int main(int argc, char** argv) { return varnel::ui::RunEditor(argc, argv); }
