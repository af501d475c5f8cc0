#include "ui/run_editor.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "room/room_data.h"
#include "ui/main_window.h"

namespace varnel::ui {

namespace {
constexpr const char* kUsage =
    "Usage: varnel-editor [ROM [ROOM]]\n"
    "Opens the room editor. With ROM, opens room ROOM of that image (hexadecimal, 0 to 1BF;\n"
    "room 0 when left out).\n";
}

EditorArguments ParseEditorArguments(const QStringList& arguments) {
  EditorArguments out;
  const QStringList args = arguments.mid(1);
  for (const QString& a : args)
    if (a == "--help" || a == "-h") {
      out.help = true;
      out.message = kUsage;
      return out;
    }
  if (args.size() > 2) {
    out.ok = false;
    out.message = std::string("varnel-editor: too many arguments\n") + kUsage;
    return out;
  }
  if (!args.isEmpty()) out.rom = QFile::encodeName(args[0]).toStdString();
  if (args.size() == 2) {
    QString text = args[1].trimmed();
    if (text.startsWith("0x", Qt::CaseInsensitive)) text = text.mid(2);
    bool parsed = false;
    const uint value = text.toUInt(&parsed, 16);
    if (!parsed || value > static_cast<uint>(kMaxRoomNumber)) {
      out.ok = false;
      out.message = "varnel-editor: ROOM must be a hexadecimal room number from 0 to 1BF, not \"" +
                    args[1].toStdString() + "\"\n" + kUsage;
      return out;
    }
    out.room = value;
  }
  return out;
}

int RunEditor(int argc, char** argv) {
  // Help needs no display: answer it before the application connects to one.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  QApplication app(argc, argv);
  QApplication::setApplicationName("varnel-editor");
  const EditorArguments args = ParseEditorArguments(QApplication::arguments());
  if (args.help || !args.ok) {
    std::fputs(args.message.c_str(), args.ok ? stdout : stderr);
    return args.ok ? 0 : 2;
  }
  MainWindow window;
  window.show();
  if (!args.rom.empty())
    QTimer::singleShot(0, &window, [&window, &args] { window.OpenRom(args.rom, args.room); });
  return QApplication::exec();
}

}  // namespace varnel::ui
