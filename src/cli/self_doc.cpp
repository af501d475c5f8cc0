// The tool's manual page and shell completions, written from the commands' own option tables so
// that they always list exactly what the tool takes. The build runs `varnel --man-page`,
// `varnel --bash-completion`, `--zsh-completion` and `--fish-completion` and installs what they
// print.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/completion.h"
#include "version.h"

namespace varnel::cli {

namespace {

// A command and the words that lead to it ("objects export").
struct CommandPath {
  CLI::App* app;
  std::string words;
};

// An empty group is how CLI11 marks something hidden, so the flags AddSelfDocFlags adds with
// group("") never reach the page they print.
bool Visible(const CLI::Option* opt) { return !opt->get_group().empty(); }
// A plain flag expects no items, so its maximum is 0 and it gets no value name on the page.
bool TakesValue(const CLI::Option* opt) { return opt->get_items_expected_max() > 0; }

// Walks the command tree depth first. A hidden command is dropped with everything below it, since
// the recursion only enters the visible ones. The overload taking a filter is needed: without one,
// get_subcommands() gives just the commands parsed from the line.
void CollectCommands(CLI::App* app, const std::string& words, std::vector<CommandPath>& out) {
  for (CLI::App* sub : app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); })) {
    const std::string path = words.empty() ? sub->get_name() : words + " " + sub->get_name();
    // Added before the recursion, so a parent stands ahead of its own subcommands: "objects", then
    // "objects export".
    out.push_back({sub, path});
    CollectCommands(sub, path, out);
  }
}

// CLI11 keeps names without their dashes, so they are put back here, short names first: "-q", then
// "--quiet".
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
  // A leading dot or quote would make roff read the line as a request and drop it; \& prints
  // nothing but takes the first column. Just the start of the text is checked, so a later line
  // inside it must not begin with either character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ValueName(const CLI::Option* opt) {
  std::string type = opt->get_type_name();
  return type.empty() ? "VALUE" : type;
}

// One .TP entry per visible option of the command, but `skip`.
void PrintOptions(CLI::App* app, const CLI::Option* skip) {
  for (const CLI::Option* opt : app->get_options(Visible)) {
    // Compared by pointer, so a null skip matches no option and everything visible is printed.
    if (opt == skip) continue;
    std::string term;
    if (opt->nonpositional()) {
      // Each name is escaped on its own because Roff over the finished term would also escape the
      // font switches. "-q,--quiet" becomes \fB\-q\fR, \fB\-\-quiet\fR.
      for (const std::string& n : Names(opt)) term += (term.empty() ? "" : ", ") + std::string("\\fB") + Roff(n) + "\\fR";
      if (TakesValue(opt)) term += " \\fI" + Roff(ValueName(opt)) + "\\fR";
    } else {
      term = "\\fI" + Roff(Upper(opt->get_name())) + "\\fR";
    }
    std::string what = opt->get_description();
    if (opt->get_required() && opt->nonpositional()) what += " (required)";
    // .TP takes the next line as the tag and what follows as the indented text, so the term has to
    // stay on one line.
    std::printf(".TP\n%s\n%s\n", term.c_str(), Roff(what).c_str());
  }
}

void PrintManPage(CLI::App& app) {
  std::vector<CommandPath> commands;
  // Starting from empty words leaves the app itself out of the list and gives top-level commands
  // no prefix.
  CollectCommands(&app, "", commands);
  std::printf(".TH VARNEL 1 \"%s\" \"varnel %s\" \"User Commands\"\n", VARNEL_RELEASE_DATE, VARNEL_VERSION_TEXT);
  std::printf(".SH NAME\nvarnel \\- %s\n", Roff("inspect, export and insert rooms of a Varnel Tales ROM image").c_str());
  std::printf(".SH SYNOPSIS\n.B varnel\n.I COMMAND\n.RI [ OPTIONS ]\n.br\n.B varnel\n.BR \\-\\-help \" | \" \\-\\-version\n");
  std::printf(
      ".SH DESCRIPTION\n%s\n.PP\n%s\n",
      Roff("varnel works on a ROM image of Varnel Tales (*.smc, HiROM, with or without its 512-byte copier header) without a "
           "window: it shows where a room lives, decodes and encodes the game's compressed streams, exports a room's "
           "2048 x 2048 picture, writes map definition files and inserts rooms into the image, through the same code "
           "as the room editor, varnel-editor(1).")
          .c_str(),
      Roff("Room numbers and addresses are hexadecimal, with or without 0x. Every message the editor would show in a "
           "box is written to standard error as one line, and every error and warning line starts with \"varnel: \"; "
           "in a run of several rooms each message starts with its room (room 0x05: ...). --json prints one JSON "
           "document per line, whose format and version name its schema (installed in the documentation folder, "
           "docs/); --pretty indents it. Each command takes --help.")
          .c_str());
  std::printf(".SH OPTIONS\n%s\n", Roff("Taken anywhere on the line, before or after the command:").c_str());
  PrintOptions(&app, nullptr);
  std::printf(".SH COMMANDS\n");
  for (const CommandPath& c : commands) {
    std::string synopsis = "varnel " + c.words;
    // Only positionals join the heading; named options are left to the entries below it.
    for (const CLI::Option* opt : c.app->get_options(Visible))
      if (!opt->nonpositional()) synopsis += " " + Upper(opt->get_name());
    if (!c.app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); }).empty())
      synopsis += " COMMAND";
    std::printf(".SS \"%s\"\n%s\n", Roff(synopsis).c_str(), Roff(c.app->get_description()).c_str());
    // The command's own help option is skipped, as the description already says that each command
    // takes --help.
    PrintOptions(c.app, c.app->get_help_ptr());
  }
  std::printf(
      ".SH \"EXIT STATUS\"\n.TP\n0\nsuccess, warnings allowed\n.TP\n1\nfailure (the message says what failed)\n"
      ".TP\n2\nusage error\n");
  // .nf keeps the line breaks of the examples, which roff would otherwise fill into one paragraph.
  std::printf(".SH EXAMPLES\n.nf\n%s\n.fi\n",
              Roff("varnel demo-rom sample.smc\n"
                   "varnel info sample.smc --room 3\n"
                   "varnel export sample.smc --room 0 -o room0.png --direction-tiles\n"
                   "varnel save-map sample.smc --room 2 -o maps/room2.vnm\n"
                   "varnel insert sample.smc --map maps/room2.vnm --at 0x88000 --continue 0x90200")
                  .c_str());
  std::printf(".SH \"SEE ALSO\"\n.BR varnel\\-editor (1)\n");
}

}  // namespace

void AddSelfDocFlags(CLI::App& app) {
  // Hidden (no group): they describe the tool rather than work on a ROM.
  app.add_flag_callback(
         "--man-page",
         [&app] {
           // Runs while the line is parsed, not when the flag is added, so commands registered
           // after this call are listed too. The app is held by reference and must outlive the
           // parse.
           PrintManPage(app);
           // Success is a ParseError with exit code 0: throwing it leaves the parse before CLI11
           // checks for required commands or options, so the flag works alone on the line.
           throw CLI::Success();
         },
         "Print the manual page (roff) and stop")
      ->group("");
  struct Shell {
    const char* flag;
    void (*print)(CLI::App&);
    const char* description;
  };
  for (const Shell& shell : {Shell{"--bash-completion", PrintBashCompletion, "Print the bash completion script and stop"},
                             Shell{"--zsh-completion", PrintZshCompletion, "Print the zsh completion function and stop"},
                             Shell{"--fish-completion", PrintFishCompletion, "Print the fish completions and stop"}})
    app.add_flag_callback(
           shell.flag,
           [&app, print = shell.print] {
             // The function pointer was copied into the lambda because `shell` is gone once the
             // loop ends, long before the parse calls this.
             print(app);
             throw CLI::Success();
           },
           shell.description)
        ->group("");
}

}  // namespace varnel::cli
