/*
 * Turns the tool's CLI11 option tables into completion scripts for bash, zsh and fish, printed to
 * standard output. Model flattens the command tree into a list of CommandModel, and the three
 * printers work from that list, so the shells offer the same commands and values. Every script
 * replays the words typed so far to find the command path, then picks between an option's value,
 * option names, subcommands and files. The CompleteAs functions store hints in a table shared by
 * the whole process, so they must run before a printer does, on the same option objects the
 * printer will visit.
 */
#include "cli/completion.h"

#include <cstdio>
#include <map>
#include <utility>

#include "version.h"

namespace varnel::cli {

namespace {

// Nothing is for an option that takes a value with no useful suggestions; an option without a
// value is marked by OptionModel::value instead.
enum class ValueKind { Files, Words, CommaList, Rooms, Jobs, Nothing };

// The words are filled for Words and CommaList only; the other kinds leave the list empty.
struct Hint {
  ValueKind kind;
  std::vector<std::string> words;
};

// Keyed by the option's address, so an option has to stay where it is between its CompleteAs call
// and the printing. The static inside the function is built on first use, whatever order the
// callers run in.
std::map<const CLI::Option*, Hint>& Hints() {
  static std::map<const CLI::Option*, Hint> hints;
  return hints;
}

// Options whose text values are numbers or addresses, whatever command takes them.
bool TakesNumber(const std::string& longName) {
  // Whole names are compared, without their dashes, so "at" does not catch a longer name that
  // begins with it.
  for (const char* n : {"at", "continue", "offset", "capacity"})
    if (longName == n) return true;
  return false;
}

// kind and words mean something only when value is true. Short names come before long ones in
// names, and Model relies on the last name being a long one when there is one.
struct OptionModel {
  std::vector<std::string> names;  // "-o", "--output"
  bool value = false;
  ValueKind kind = ValueKind::Files;
  std::vector<std::string> words;
  std::string description;
};

// The command path in words is the key for everything the scripts look up, so it must be spelled
// alike in the path cases, the value cases and the command cases.
struct CommandModel {
  std::string words;  // "objects export"; "" for the tool itself
  std::string description;
  std::vector<std::pair<std::string, std::string>> subcommands;  // name, description
  std::vector<OptionModel> options;
  bool files = false;  // its arguments are file names
};

// CLI11 hides an option or a command by giving it an empty group, so hidden ones stay out of the
// scripts too.
bool Visible(const CLI::Option* opt) { return !opt->get_group().empty(); }

// With a filter, get_subcommands looks through all the defined subcommands; without one it would
// return just those parsed on this run's command line.
std::vector<CLI::App*> VisibleCommands(CLI::App* app) {
  return app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); });
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + 1) out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

// The value's kind from the option's tables: CLI::IsMember shows "{a,b}" in the type name,
// CLI::Range "in [1 - 12]".
Hint KindOf(const CLI::Option* opt) {
  // A hint set by a CompleteAs function wins over everything the tables say, names included.
  if (auto it = Hints().find(opt); it != Hints().end()) return it->second;
  const std::vector<std::string> longNames = opt->get_lnames();
  // An option with short names only gets "" here, matches none of the names below and is judged by
  // its type name.
  const std::string name = longNames.empty() ? "" : longNames[0];
  if (name == "room") return {ValueKind::Rooms, {}};
  if (name == "jobs") return {ValueKind::Jobs, {}};
  if (TakesNumber(name)) return {ValueKind::Nothing, {}};
  const std::string type = opt->get_type_name();
  if (size_t open = type.find('{'), close = type.find('}'); open != std::string::npos && close > open)
    return {ValueKind::Words, Split(type.substr(open + 1, close - open - 1), ',')};
  // "in [1 - 12]" gives the words 1 to 12. A span over 64 is not listed, and a fractional bound
  // such as 0.5 stops the scan after one number; both go on to the type test below.
  if (size_t range = type.find("in ["); range != std::string::npos) {
    int low = 0, high = 0;
    if (std::sscanf(type.c_str() + range, "in [%d - %d]", &low, &high) == 2 && low <= high && high - low <= 64) {
      Hint h{ValueKind::Words, {}};
      for (int v = low; v <= high; ++v) h.words.push_back(std::to_string(v));
      return h;
    }
  }
  // rfind with position 0 is a test for how the text starts, so "INT" followed by a range or
  // another suffix counts as well.
  if (type.rfind("INT", 0) == 0 || type.rfind("UINT", 0) == 0 || type.rfind("FLOAT", 0) == 0)
    return {ValueKind::Nothing, {}};
  return {ValueKind::Files, {}};
}

OptionModel ModelOf(const CLI::Option* opt) {
  OptionModel m;
  for (const std::string& s : opt->get_snames()) m.names.push_back("-" + s);
  for (const std::string& l : opt->get_lnames()) m.names.push_back("--" + l);
  // A plain flag expects no items, so its maximum is 0 and the word after it is not completed as
  // its value.
  m.value = opt->get_items_expected_max() > 0;
  if (m.value) {
    Hint h = KindOf(opt);
    m.kind = h.kind;
    m.words = h.words;
  }
  m.description = opt->get_description();
  return m;
}

// Adds the command before its subcommands, depth first, so the tool itself ends up at index 0.
// Model and the printers count on that.
void Collect(CLI::App* app, const std::string& words, std::vector<CommandModel>& out) {
  CommandModel c;
  c.words = words;
  c.description = app->get_description();
  for (CLI::App* sub : VisibleCommands(app)) c.subcommands.push_back({sub->get_name(), sub->get_description()});
  for (const CLI::Option* opt : app->get_options(Visible)) {
    if (opt->nonpositional())
      c.options.push_back(ModelOf(opt));
    else
      c.files = true;
  }
  if (!c.subcommands.empty()) c.files = false;  // a command first, never a file
  out.push_back(c);
  for (CLI::App* sub : VisibleCommands(app)) Collect(sub, words.empty() ? sub->get_name() : words + " " + sub->get_name(), out);
}

std::vector<CommandModel> Model(CLI::App& app) {
  std::vector<CommandModel> commands;
  Collect(&app, "", commands);
  // The tool's own options (-q, -v, --pretty) are taken after any command too.
  std::vector<OptionModel> global;
  // Options in the model have at least one name, since positional ones were left out, so back() is
  // valid; "-h,--help" is recognised by its last name, "--help".
  for (const OptionModel& o : commands[0].options)
    if (o.names.back() != "--help" && o.names.back() != "--version") global.push_back(o);
  // The command's own options stay in front, so when both have a value case for the same name, the
  // shell's case takes the command's line first.
  for (size_t i = 1; i < commands.size(); ++i) commands[i].options.insert(commands[i].options.end(), global.begin(), global.end());
  return commands;
}

std::string Join(const std::vector<std::string>& words, const char* by = " ") {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : by) + w;
  return out;
}

// The parent's words and the last word of a command path.
std::pair<std::string, std::string> ParentAndName(const std::string& words) {
  // "objects export" splits into "objects" and "export"; "insert" has no parent and gives "" and
  // "insert".
  const size_t space = words.rfind(' ');
  if (space == std::string::npos) return {"", words};
  return {words.substr(0, space), words.substr(space + 1)};
}

// A text inside single quotes in sh, zsh and fish ('it'\''s' in sh and zsh, 'it\'s' in fish).
std::string Quoted(const std::string& text, bool fish = false) {
  std::string out = "'";
  for (char c : text) {
    // sh has no escapes inside single quotes, so the quote is closed, an escaped one is added and
    // the quote reopened. fish does read backslashes there, so they are doubled for it.
    if (c == '\'') out += fish ? "\\'" : "'\\''";
    else if (fish && c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "'";
}

// The top of the --room range. It goes into the shell loops in decimal (447) and into the
// suggestions in hexadecimal (1BF), so it has to agree with what ParseRoomNumberOrThrow takes.
constexpr int kLastRoom = 0x1BF;

// sh and zsh: the case lines that walk the words typed to the command they name, setting
// `variable` to its words ("objects export").
void PrintPathCases(const std::vector<CommandModel>& commands, const char* variable) {
  // Starts at 1 because the tool itself is the empty path the scripts begin with. For "objects
  // export", the word objects matches '/objects', then export matches 'objects/export'. Words
  // matching no line, such as options, leave the path as it was.
  for (size_t i = 1; i < commands.size(); ++i) {
    auto [parent, name] = ParentAndName(commands[i].words);
    std::printf("      %s) %s=%s ;;\n", Quoted(parent + "/" + name).c_str(), variable, Quoted(commands[i].words).c_str());
  }
}

// sh and zsh: a case line per option that takes a value, keyed "command|option", running the
// action that completes its value.
template <typename Action>
void PrintValueCases(const std::vector<CommandModel>& commands, Action action) {
  for (const CommandModel& c : commands)
    for (const OptionModel& o : c.options) {
      if (!o.value) continue;
      std::vector<std::string> keys;
      // The bar inside the quotes is plain text in a key like 'insert|--room', while the bars that
      // Join puts between the keys separate the patterns of one case line.
      for (const std::string& n : o.names) keys.push_back(Quoted(c.words + "|" + n));
      // The return ends the shell function once the value is completed; otherwise the later code
      // would replace the suggestions with commands or files.
      std::printf("    %s) %s; return ;;\n", Join(keys, "|").c_str(), action(o).c_str());
    }
}

}  // namespace

// A second call for the same option replaces the earlier hint, whichever CompleteAs function made
// it.
void CompleteAsWords(CLI::Option* option, std::vector<std::string> words) {
  Hints()[option] = {ValueKind::Words, std::move(words)};
}
void CompleteAsCommaList(CLI::Option* option, std::vector<std::string> words) {
  Hints()[option] = {ValueKind::CommaList, std::move(words)};
}
void CompleteAsNothing(CLI::Option* option) { Hints()[option] = {ValueKind::Nothing, {}}; }

// bash: the words typed so far select the command; the word before the cursor, when it is an
// option that takes a value, says what the value is. File names come from compgen -f one per
// line (names with spaces stay whole) and are quoted by readline (-o filenames).
void PrintBashCompletion(CLI::App& app) {
  const std::vector<CommandModel> commands = Model(app);
  std::printf("# bash completion for varnel %s, written by `varnel --bash-completion`\n", VARNEL_VERSION_TEXT);
  // This text is a printf format, so a percent sign meant for the shell is doubled. ${cur%%,*}
  // reaches bash with one sign and cuts the shortest tail: "a,b,c" leaves the head "a,b,". The
  // four signs before -* become two and cut the longest tail. The arguments fill 0-%X first, then
  // the two loop limits.
  std::printf(R"SH(
# File names for the word $1, which may still hold the quote or backslashes it was typed with.
_varnel_files() {
  local cur="$1"
  case "$cur" in
    \"*|\'*) cur="${cur:1}" ;;
    *) cur="${cur//\\/}" ;;
  esac
  compopt -o filenames 2> /dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur"))
}

# One of the words $2.. for the word $1, or (comma list) the last item of a,b,c.
_varnel_words() {
  local cur="$1"
  shift
  COMPREPLY=($(compgen -W "$*" -- "$cur"))
}
_varnel_list() {
  local cur="$1" head=""
  shift
  if [[ "$cur" == *,* ]]; then head="${cur%%,*},"; cur="${cur##*,}"; fi
  compopt -o nospace 2> /dev/null
  COMPREPLY=($(compgen -P "$head" -W "$*" -- "$cur"))
}

# Room numbers: all or 0-1BF for an empty word, else the hexadecimal numbers (after "A-", the
# ranges from A), each item of a comma list alike.
_varnel_rooms() {
  local cur="$1" head="" words="all 0-%X" r
  if [[ "$cur" == *,* ]]; then head="${cur%%,*},"; cur="${cur##*,}"; fi
  if [[ "$cur" == ?*-* ]]; then
    words=$(for ((r = 0; r <= %d; r++)); do printf '%%s-%%X ' "${cur%%%%-*}" "$r"; done)
  elif [[ -n "$cur" ]]; then
    words="all $(for ((r = 0; r <= %d; r++)); do printf '%%X ' "$r"; done)"
  fi
  COMPREPLY=($(compgen -P "$head" -W "$words" -- "$cur"))
}

_varnel() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="" path="" i
  [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD-1]}"
  # --room=3 reaches us as "--room" "=" "3" (= breaks words): the option is the word before "=".
  if [ "$cur" = "=" ]; then
    cur=""
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
    prev="${COMP_WORDS[COMP_CWORD-2]}"
  fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "$path/${COMP_WORDS[i]}" in
)SH",
              kLastRoom, kLastRoom, kLastRoom);
  PrintPathCases(commands, "path");
  std::printf("    esac\n  done\n");
  // The value of an option.
  std::printf("  case \"$path|$prev\" in\n");
  PrintValueCases(commands, [](const OptionModel& o) -> std::string {
    switch (o.kind) {
      case ValueKind::Files: return "_varnel_files \"$cur\"";
      case ValueKind::Words: return "_varnel_words \"$cur\" " + Join(o.words);
      case ValueKind::CommaList: return "_varnel_list \"$cur\" " + Join(o.words);
      case ValueKind::Rooms: return "_varnel_rooms \"$cur\"";
      // nproc runs in the user's shell at each completion, not while the script is written, so the
      // counts fit the machine in use; 8 stands in when nproc fails.
      case ValueKind::Jobs: return "_varnel_words \"$cur\" $(seq 1 \"$(nproc 2> /dev/null || echo 8)\")";
      case ValueKind::Nothing: break;
    }
    return "COMPREPLY=()";
  });
  std::printf("  esac\n");
  std::printf("  local subs=\"\" opts=\"\" files=0\n  case \"$path\" in\n");
  // Index 0 is included here: its pattern '' matches the path when no command has been typed yet.
  for (const CommandModel& c : commands) {
    std::vector<std::string> subs, opts;
    for (const auto& s : c.subcommands) subs.push_back(s.first);
    for (const OptionModel& o : c.options) opts.insert(opts.end(), o.names.begin(), o.names.end());
    std::printf("    %s) subs=%s; opts=%s; files=%d ;;\n", Quoted(c.words).c_str(), Quoted(Join(subs)).c_str(),
                Quoted(Join(opts)).c_str(), c.files ? 1 : 0);
  }
  std::printf("  esac\n");
  // Reached only when no value case returned, so the current word is an option name, a subcommand
  // or a file.
  std::printf(R"SH(  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
  elif [ -n "$subs" ]; then
    COMPREPLY=($(compgen -W "$subs" -- "$cur"))
  elif [ "$files" = 1 ]; then
    _varnel_files "$cur"
  else
    COMPREPLY=()
  fi
}
complete -F _varnel varnel
)SH");
}

// zsh: the same walk; _files for names (zsh quotes them), _describe for commands and options
// with their descriptions.
void PrintZshCompletion(CLI::App& app) {
  const std::vector<CommandModel> commands = Model(app);
  std::printf("#compdef varnel\n# zsh completion for varnel %s, written by `varnel --zsh-completion`\n",
              VARNEL_VERSION_TEXT);
  // Also a printf format, with the loop limit first and then the end of 0-%X. compset moves the
  // finished part of the word aside, so after "3," or "A-" only the rest is matched. words counts
  // from 1 and holds the tool's name there, so the walk starts at 2.
  std::printf(R"SH(
_varnel_rooms() {
  local -a numbers
  local r
  for ((r = 0; r <= %d; r++)); do numbers+=(${(U)$(( [##16] r ))}); done
  compset -P '*,'
  if compset -P '*-'; then
    compadd -- $numbers
  elif [[ -n $PREFIX ]]; then
    compadd -- all $numbers
  else
    compadd -- all 0-%X
  fi
}

_varnel() {
  local cmdpath="" prev=${words[CURRENT-1]} i
  for ((i = 2; i < CURRENT; i++)); do
    case "$cmdpath/${words[i]}" in
)SH",
              kLastRoom, kLastRoom);
  PrintPathCases(commands, "cmdpath");
  std::printf("    esac\n  done\n  case \"$cmdpath|$prev\" in\n");
  PrintValueCases(commands, [](const OptionModel& o) -> std::string {
    switch (o.kind) {
      case ValueKind::Files: return "_files";
      case ValueKind::Words: return "compadd -- " + Join(o.words);
      // The empty suffix keeps zsh from adding a space, so a comma and another item can follow.
      case ValueKind::CommaList: return "compset -P '*,'; compadd -S '' -- " + Join(o.words);
      case ValueKind::Rooms: return "_varnel_rooms";
      case ValueKind::Jobs: return "local n=$(nproc 2> /dev/null || echo 8); compadd -- {1..$n}";
      case ValueKind::Nothing: break;
    }
    // With no words to offer, zsh shows the option's description as a message.
    return "_message " + Quoted(o.description);
  });
  std::printf("  esac\n  local -a subs opts\n  local files=0\n  case \"$cmdpath\" in\n");
  for (const CommandModel& c : commands) {
    std::string subs, opts;
    // _describe takes each entry as a name, a colon and a description, so the name must hold no
    // bare colon.
    for (const auto& [name, description] : c.subcommands) subs += " " + Quoted(name + ":" + description);
    for (const OptionModel& o : c.options)
      for (const std::string& n : o.names) opts += " " + Quoted(n + ":" + o.description);
    std::printf("    %s) subs=(%s); opts=(%s); files=%d ;;\n", Quoted(c.words).c_str(), subs.c_str(), opts.c_str(),
                c.files ? 1 : 0);
  }
  // zsh autoloads the file as the body of the completion function, so the last line has to call
  // _varnel for the first completion to work.
  std::printf(R"SH(  esac
  if [[ ${words[CURRENT]} == -* ]]; then
    _describe -t options option opts
  elif (( ${#subs} )); then
    _describe -t commands command subs
  elif (( files )); then
    _files
  fi
}

_varnel "$@"
)SH");
}

// fish: one `complete` line per command and option, each under the condition that the words
// before it name that command.
void PrintFishCompletion(CLI::App& app) {
  const std::vector<CommandModel> commands = Model(app);
  std::printf("# fish completion for varnel %s, written by `varnel --fish-completion`\n", VARNEL_VERSION_TEXT);
  std::printf(R"SH(
function __varnel_path
    set -l cmdpath ""
    for w in (commandline -opc)[2..-1]
        switch "$cmdpath/$w"
)SH");
  for (size_t i = 1; i < commands.size(); ++i) {
    auto [parent, name] = ParentAndName(commands[i].words);
    std::printf("            case %s\n                set cmdpath %s\n", Quoted(parent + "/" + name, true).c_str(),
                Quoted(commands[i].words, true).c_str());
  }
  // fish matches suggestions against the whole token, so the part before the last comma is put
  // back in front: "3,A-" gives "3,A-0", "3,A-1" and so on. The final line turns file names off
  // for the whole tool; the -F options printed below turn them on where they belong.
  std::printf(R"SH(        end
    end
    echo $cmdpath
end

function __varnel_in
    set -l cmdpath (__varnel_path)
    test "$cmdpath" = "$argv[1]"
end

# Room numbers: all or 0-1BF, the hexadecimal numbers, after "A-" the ranges from A; each item
# of a comma list alike.
function __varnel_rooms
    set -l token (commandline -ct)
    set -l head (string replace -r -- '[^,]*$' '' $token)
    set -l last (string replace -r -- '^.*,' '' $token)
    if string match -q -- '?*-*' $last
        set -l from (string replace -r -- '-.*$' '' $last)
        for r in (seq 0 %d)
            printf '%%s%%s-%%X\n' $head $from $r
        end
    else if test -n "$last"
        echo $head"all"
        for r in (seq 0 %d)
            printf '%%s%%X\n' $head $r
        end
    else
        echo $head"all"
        echo $head"0-%X"
    end
end

# The items of a comma list: the words given, after what the list holds so far.
function __varnel_list
    set -l head (string replace -r -- '[^,]*$' '' (commandline -ct))
    for w in $argv
        echo $head$w
    end
end

complete -c varnel -f
)SH",
              kLastRoom, kLastRoom, kLastRoom);
  for (const CommandModel& c : commands) {
    // Quoted twice because the condition is one argument that fish runs as a command: for insert
    // it reads '__varnel_in \'insert\''.
    const std::string when = "-n " + Quoted("__varnel_in " + Quoted(c.words), true);
    for (const auto& [name, description] : c.subcommands)
      std::printf("complete -c varnel %s -a %s -d %s\n", when.c_str(), Quoted(name, true).c_str(),
                  Quoted(description, true).c_str());
    if (c.files) std::printf("complete -c varnel %s -F\n", when.c_str());
    for (const OptionModel& o : c.options) {
      std::string names;
      // "--output" becomes -l output, "-o" becomes -s o, and a longer name with a single dash
      // becomes fish's old style -o.
      for (const std::string& n : o.names)
        names += n[1] == '-' ? " -l " + n.substr(2) : (n.size() == 2 ? " -s " + n.substr(1) : " -o " + n.substr(1));
      std::string value;
      if (o.value) {
        // -r says a value must follow, and -x says the same but also rules out file names.
        // Commands in parentheses are run by fish at completion time.
        switch (o.kind) {
          case ValueKind::Files: value = " -r -F"; break;
          case ValueKind::Words: value = " -x -a " + Quoted(Join(o.words), true); break;
          case ValueKind::CommaList: value = " -x -a " + Quoted("(__varnel_list " + Join(o.words) + ")", true); break;
          case ValueKind::Rooms: value = " -x -a '(__varnel_rooms)'"; break;
          case ValueKind::Jobs: value = " -x -a '(seq 1 (nproc 2>/dev/null; or echo 8))'"; break;
          case ValueKind::Nothing: value = " -x"; break;
        }
      }
      std::printf("complete -c varnel %s%s%s -d %s\n", when.c_str(), names.c_str(), value.c_str(),
                  Quoted(o.description, true).c_str());
    }
  }
}

}  // namespace varnel::cli
