/*
 * Turns the command line into start options and runs the application. Arguments are parsed twice:
 * first raw, before QApplication exists, so that help, version and plain usage errors need no
 * display, then again after Qt has removed its own options. The second result decides what is
 * opened. The exit code is 0 after help or version, 2 after a usage error, and otherwise that of
 * the event loop.
 */
#include "ui/run_editor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "room/room_data.h"
#include "ui/main_window.h"
#include "version.h"

namespace varnel::ui {

namespace {
constexpr const char* kUsageLine = "Usage: varnel-editor [options] [ROM [ROOM]]";
constexpr const char* kDescription =
    "The Varnel Tales room editor. With ROM, opens room ROOM of that image at once; a map\n"
    "definition file (*.vnm) in place of ROM is opened as File > Open from Map does.";

// The parser's help with our usage line in place of its own (it names the executable's path).
std::string HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  // Drops the first line of Qt's text; without a newline indexOf gives -1, so mid(0) keeps it
  // whole.
  text = text.mid(text.indexOf('\n') + 1);
  return std::string(kUsageLine) + "\n" + text.toStdString();
}

bool IsMapDefinitionName(const QString& name) { return name.endsWith(".vnm", Qt::CaseInsensitive); }
}  // namespace

EditorArguments ParseEditorArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  // Makes -help mean --help instead of the letters h, e, l and p.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "Shows this help and stops.");
  const QCommandLineOption version({"v", "version"}, "Shows the version and stops.");
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument("ROM", "ROM image to open (*.smc, *.sfc), or a map definition file (*.vnm).", "[ROM");
  parser.addPositionalArgument("ROOM", "Room number in hexadecimal, 0 to 1BF (0 when left out).", "[ROOM]]");

  EditorArguments out;
  // parse only reports errors, whereas process would print and exit by itself; the result is kept
  // until help and version have been looked at.
  const bool parsed = parser.parse(arguments);
  // Help and version answer even beside options the parser does not know (Qt's own, like
  // -platform, are taken out only once the application exists).
  if (parser.isSet(help)) {
    out.help = true;
    out.message = HelpText(parser);
    return out;
  }
  if (parser.isSet(version)) {
    out.version = true;
    out.message = "varnel-editor " VARNEL_VERSION_TEXT "\n";
    return out;
  }
  auto fail = [&](const QString& why) {
    out.ok = false;
    out.message = "varnel-editor: " + why.toStdString() + "\n" + kUsageLine + "\n";
    return out;
  };
  if (!parsed) return fail(parser.errorText());
  const QStringList args = parser.positionalArguments();
  if (args.size() > 2) return fail("too many arguments");
  if (args.isEmpty()) return out;
  // encodeName gives the 8-bit form used for file names, since the paths travel as std::string.
  const std::string file = QFile::encodeName(args[0]).toStdString();
  if (IsMapDefinitionName(args[0])) {
    if (args.size() == 2) return fail("a map definition file takes no ROOM");
    out.mapDefinition = file;
    return out;
  }
  out.rom = file;
  if (args.size() == 2) {
    QString text = args[1].trimmed();
    // The prefix is optional: "0x1A" and "1a" both give 26.
    if (text.startsWith("0x", Qt::CaseInsensitive)) text = text.mid(2);
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || value > static_cast<uint>(kMaxRoomNumber))
      return fail("ROOM must be a hexadecimal room number from 0 to 1BF, not \"" + args[1] + "\"");
    out.room = value;
  }
  return out;
}

int RunEditor(int argc, char** argv) {
  QApplication::setApplicationName("varnel-editor");
  QApplication::setApplicationVersion(VARNEL_VERSION_TEXT);
  QApplication::setOrganizationName("varnel");
  // Help and version need no display: answer them before the application connects to one.
  QStringList raw;
  for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  const EditorArguments early = ParseEditorArguments(raw);
  if (early.help || early.version) {
    std::fputs(early.message.c_str(), stdout);
    return 0;
  }
  // Without options Qt could take for its own, a usage error is known now as well.
  const bool anyOption = std::any_of(raw.begin() + 1, raw.end(), [](const QString& a) { return a.startsWith('-'); });
  if (!early.ok && !anyOption) {
    std::fputs(early.message.c_str(), stderr);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setDesktopFileName(VARNEL_APP_ID);
  const EditorArguments args = ParseEditorArguments(QApplication::arguments());
  if (args.help || args.version || !args.ok) {
    // The text goes to stdout when it was asked for, to stderr on a usage error.
    std::fputs(args.message.c_str(), args.ok ? stdout : stderr);
    return args.ok ? 0 : 2;
  }
  MainWindow window;
  window.show();
  // A zero timer fires once exec runs the event loop, so opening starts after show and inside the
  // loop. Both captured locals live until exec returns.
  if (!args.rom.empty())
    QTimer::singleShot(0, &window, [&window, &args] { window.OpenRom(args.rom, args.room); });
  else if (!args.mapDefinition.empty())
    QTimer::singleShot(0, &window, [&window, &args] { window.OpenMap(args.mapDefinition); });
  return QApplication::exec();
}

}  // namespace varnel::ui
