// The tool's manual page and bash completion, written from the commands' own option tables so
// that both always list exactly what the tool takes. The build runs `varnel --man-page` and
// `varnel --bash-completion` and installs what they print.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "version.h"

namespace varnel::cli {

namespace {

// A command and the words that lead to it ("objects export").
struct CommandPath {
  // Not owned: it points into the app's command tree and is valid as long as the app is.
  CLI::App* app;
  std::string words;
};

// An empty group is how CLI11 hides an option. The two flags added at the end of the file use it,
// which keeps them out of both texts.
bool Visible(const CLI::Option* opt) { return !opt->get_group().empty(); }
// A plain flag expects no items, so its maximum is 0.
bool TakesValue(const CLI::Option* opt) { return opt->get_items_expected_max() > 0; }

// Depth first, each command ahead of its own subcommands. A hidden command is left out together
// with everything below it.
void CollectCommands(CLI::App* app, const std::string& words, std::vector<CommandPath>& out) {
  // Given a filter, CLI11 goes through the defined subcommands; without one it returns those
  // parsed from the command line.
  for (CLI::App* sub : app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); })) {
    const std::string path = words.empty() ? sub->get_name() : words + " " + sub->get_name();
    out.push_back({sub, path});
    CollectCommands(sub, path, out);
  }
}

// CLI11 keeps names without their dashes, so they are put back here, short names first.
std::vector<std::string> Names(const CLI::Option* opt) {
  std::vector<std::string> names;
  for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
  for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
  return names;
}

// Text for roff: backslashes and hyphens escaped, no line taken for a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A line starting with a dot or an apostrophe is a roff request; the zero-width \& in front
  // prevents that. It goes in after the escaping, or its own backslash would be escaped. Only the
  // start of the text is tested, so later lines in it must not begin with either character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string s) {
  // The cast matters: toupper is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ValueName(const CLI::Option* opt) {
  std::string type = opt->get_type_name();
  return type.empty() ? "VALUE" : type;
}

void PrintManPage(CLI::App& app) {
  std::vector<CommandPath> commands;
  CollectCommands(&app, "", commands);
  std::printf(".TH VARNEL 1 \"\" \"varnel %s\" \"User Commands\"\n", VARNEL_VERSION_TEXT);
  std::printf(".SH NAME\nvarnel \\- %s\n", Roff("inspect, export and insert rooms of a Varnel Tales ROM image").c_str());
  std::printf(".SH SYNOPSIS\n.B varnel\n.I COMMAND\n.RI [ OPTIONS ]\n.br\n.B varnel\n.BR \\-\\-help \" | \" \\-\\-version\n");
  std::printf(
      ".SH DESCRIPTION\n%s\n.PP\n%s\n",
      Roff("varnel works on a ROM image of Varnel Tales (*.smc, HiROM, with its 512-byte copier header) without a "
           "window: it shows where a room lives, decodes and encodes the game's compressed streams, exports a room's "
           "2048 x 2048 picture, writes map definition files and inserts rooms into the image, through the same code "
           "as the room editor, varnel-editor(1).")
          .c_str(),
      Roff("Room numbers and addresses are hexadecimal, with or without 0x. Every message the editor would show in a "
           "box is written to standard error as one line. Each command takes --help.")
          .c_str());
  std::printf(".SH COMMANDS\n");
  for (const CommandPath& c : commands) {
    // The heading shows the command's words, its positional arguments in capitals and, if it has
    // visible subcommands, COMMAND. Options are left to the list below it.
    std::string synopsis = "varnel " + c.words;
    for (const CLI::Option* opt : c.app->get_options(Visible))
      if (!opt->nonpositional()) synopsis += " " + Upper(opt->get_name());
    if (!c.app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); }).empty())
      synopsis += " COMMAND";
    std::printf(".SS \"%s\"\n%s\n", Roff(synopsis).c_str(), Roff(c.app->get_description()).c_str());
    for (const CLI::Option* opt : c.app->get_options(Visible)) {
      // The description above already says that each command takes --help.
      if (opt == c.app->get_help_ptr()) continue;
      std::string term;
      if (opt->nonpositional()) {
        // Names are joined with commas, each in bold, and a value name follows in italics.
        for (const std::string& n : Names(opt)) term += (term.empty() ? "" : ", ") + std::string("\\fB") + Roff(n) + "\\fR";
        if (TakesValue(opt)) term += " \\fI" + Roff(ValueName(opt)) + "\\fR";
      } else {
        term = "\\fI" + Roff(Upper(opt->get_name())) + "\\fR";
      }
      std::string what = opt->get_description();
      // Only options get the note; a required positional is not marked.
      if (opt->get_required() && opt->nonpositional()) what += " (required)";
      // The term is made of escaped pieces and font codes, so it must not go through Roff again,
      // which would escape the codes themselves.
      std::printf(".TP\n%s\n%s\n", term.c_str(), Roff(what).c_str());
    }
  }
  std::printf(
      ".SH \"EXIT STATUS\"\n.TP\n0\nsuccess, warnings allowed\n.TP\n1\nfailure (the message says what failed)\n"
      ".TP\n2\nusage error\n");
  // The lines between .nf and .fi keep their breaks. Roff guards only the first line, which is
  // enough because they all begin with "varnel".
  std::printf(".SH EXAMPLES\n.nf\n%s\n.fi\n",
              Roff("varnel demo-rom sample.smc\n"
                   "varnel info sample.smc --room 3\n"
                   "varnel export sample.smc --room 0 -o room0.png --direction-tiles\n"
                   "varnel save-map sample.smc --room 2 -o maps/room2.vnm\n"
                   "varnel insert sample.smc --map maps/room2.vnm --at 0x88000 --continue 0x90200")
                  .c_str());
  std::printf(".SH \"SEE ALSO\"\n.BR varnel\\-editor (1)\n");
}

// One function for the whole tree: the words typed so far select the command, whose options and
// subcommands are offered; values and arguments complete as file names.
void PrintBashCompletion(CLI::App& app) {
  // Entry 0 is the tool itself with an empty path, so that its own options are offered before a
  // command is typed.
  std::vector<CommandPath> commands{{&app, ""}};
  CollectCommands(&app, "", commands);
  std::printf("# bash completion for varnel %s, written by `varnel --bash-completion`\n", VARNEL_VERSION_TEXT);
  std::printf("_varnel() {\n");
  std::printf("  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n");
  std::printf("  local path=\"\" i\n");
  // The script walks the words before the cursor and moves `path` on when path and word together
  // name a command. Options and file names match no case and leave it as it is.
  std::printf("  for ((i = 1; i < COMP_CWORD; i++)); do\n    case \"$path/${COMP_WORDS[i]}\" in\n");
  // Starts at 1 because the tool itself is no word to match. "objects export" becomes the case
  // "objects/export", and a top-level "info" becomes "/info".
  for (size_t i = 1; i < commands.size(); ++i) {
    const std::string& w = commands[i].words;
    // Splits at the last space, so deeper commands keep all their leading words as the parent.
    const size_t space = w.rfind(' ');
    const std::string parent = space == std::string::npos ? "" : w.substr(0, space);
    const std::string last = space == std::string::npos ? w : w.substr(space + 1);
    std::printf("      \"%s/%s\") path=\"%s\" ;;\n", parent.c_str(), last.c_str(), w.c_str());
  }
  std::printf("    esac\n  done\n");
  std::printf("  local subs=\"\" opts=\"\" valued=\"\"\n  case \"$path\" in\n");
  for (const CommandPath& c : commands) {
    std::string subs, opts, valued;
    for (CLI::App* sub : c.app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); }))
      subs += " " + sub->get_name();
    // Positionals have no name to type, so only real options are collected; those that take a
    // value are also put in `valued`.
    for (const CLI::Option* opt : c.app->get_options(Visible)) {
      if (!opt->nonpositional()) continue;
      for (const std::string& n : Names(opt)) {
        opts += " " + n;
        if (TakesValue(opt)) valued += " " + n;
      }
    }
    std::printf("    \"%s\") subs=\"%s\"; opts=\"%s\"; valued=\"%s \" ;;\n", c.words.c_str(), subs.c_str(),
                opts.c_str(), valued.c_str());
  }
  std::printf("  esac\n");
  // `valued` ends in a space and the test puts one in front, so each name stands between spaces
  // and only whole names match. The check for an empty prev is needed because two spaces in a row
  // would match it.
  std::printf("  if [[ -n \"$prev\" && \" $valued\" == *\" $prev \"* ]]; then\n");
  std::printf("    COMPREPLY=($(compgen -f -- \"$cur\"))\n    return\n  fi\n");
  // Reached only when the previous word does not want a value, so a dash here begins an option.
  std::printf("  if [[ \"$cur\" == -* ]]; then\n    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n    return\n  fi\n");
  std::printf("  COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\") $(compgen -f -- \"$cur\"))\n");
  std::printf("}\ncomplete -o filenames -F _varnel varnel\n");
}

}  // namespace

void AddSelfDocFlags(CLI::App& app) {
  // Hidden (no group): they describe the tool rather than work on a ROM.
  app.add_flag_callback(
         "--man-page",
         [&app] {
           // This runs while the line is parsed, when the whole command tree exists, so the page
           // covers commands whatever order they were added in. Throwing Success stops the parse
           // before the missing subcommand is noticed, and main turns it into a normal exit.
           PrintManPage(app);
           throw CLI::Success();
         },
         "Print the manual page (roff) and stop")
      ->group("");
  app.add_flag_callback(
         "--bash-completion",
         [&app] {
           PrintBashCompletion(app);
           throw CLI::Success();
         },
         "Print the bash completion script and stop")
      ->group("");
}

}  // namespace varnel::cli
