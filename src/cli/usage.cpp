// Usage errors as one line each, "varnel: ...": an unknown command or option names the closest
// one the tool has, the rest say CLI11's text after the command they belong to.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"

namespace varnel::cli {

namespace {

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t EditDistance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

// The candidate nearest to word when it is near enough to be the one meant: a couple of edits
// (a third of the word's length for long words), or the start of exactly one candidate.
std::string Closest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
  for (const std::string& c : candidates) {
    const size_t d = EditDistance(word, c);
    if (d < bestDistance) bestDistance = d, best = c;
  }
  if (!best.empty()) return best;
  std::vector<std::string> starting;
  for (const std::string& c : candidates)
    if (word.size() >= 2 && c.compare(0, word.size(), word) == 0) starting.push_back(c);
  return starting.size() == 1 ? starting[0] : "";
}

std::vector<std::string> CommandNames(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* sub : app->get_subcommands([](CLI::App* a) { return !a->get_group().empty(); }))
    names.push_back(sub->get_name());
  return names;
}

// Every option name the command takes, its own and those it hands up to the commands above it.
std::vector<std::string> OptionNames(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* a = app; a; a = a->get_parent())
    for (const CLI::Option* opt : a->get_options()) {
      if (opt->get_group().empty()) continue;  // hidden
      for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
      for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
    }
  return names;
}

}  // namespace

int ReportUsageError(CLI::App& app, const CLI::ParseError& error) {
  // The command the error belongs to: the last one named on the line.
  CLI::App* command = &app;
  std::string words;
  while (!command->get_subcommands().empty()) {
    command = command->get_subcommands().front();
    words += (words.empty() ? "" : " ") + command->get_name();
  }
  const std::string full = words.empty() ? "varnel" : "varnel " + words;
  std::string line;
  const std::vector<std::string> extras = app.remaining(true);
  const auto option = std::find_if(extras.begin(), extras.end(),
                                   [](const std::string& w) { return w.size() > 1 && w[0] == '-' && w != "--"; });
  const auto word = std::find_if(extras.begin(), extras.end(), [](const std::string& w) { return w.empty() || w[0] != '-'; });
  const std::vector<std::string> commands = CommandNames(command);
  if (!commands.empty() && word != extras.end()) {
    line = "'" + *word + "' is not a " + full + " command";
    const std::string near = Closest(*word, commands);
    line += near.empty() ? "; see '" + full + " --help'" : "; did you mean '" + near + "'?";
  } else if (option != extras.end()) {
    const std::string name = option->substr(0, option->find('='));
    line = (words.empty() ? "" : words + ": ") + "unknown option '" + name + "'";
    // Every short option is one edit from every other: a short one is matched by the long
    // options that start with its letter (-o, --output).
    std::vector<std::string> names = OptionNames(command), longNames;
    for (const std::string& n : names)
      if (n.size() > 2 && n[1] == '-') longNames.push_back(n);
    std::string near;
    if (name[1] == '-') {
      near = Closest(name, longNames);
    } else if (name.size() == 2) {
      for (const std::string& n : longNames)
        if (n[2] == name[1]) near = near.empty() ? n : "-";  // "-": more than one
      if (near == "-") near.clear();
    }
    line += near.empty() ? "; see '" + full + " --help'" : "; did you mean '" + near + "'?";
  } else if (!commands.empty() && command->get_subcommands().empty()) {
    std::string list;
    for (const std::string& c : commands) list += (list.empty() ? "" : ", ") + c;
    line = (words.empty() ? "" : words + ": ") + "a command is required: " + list + "; see '" + full + " --help'";
  } else {
    line = (words.empty() ? "" : words + ": ") + error.what();
  }
  std::fputs(ErrorLine(line).c_str(), stderr);
  return kExitUsage;
}

void AddOutputFlags(CLI::App& app) {
  // Anywhere on the line: the commands hand options they do not know to the app.
  app.add_flag("-q,--quiet", Quiet(), "print no success lines (warnings and errors still show)");
  app.add_flag("-v,--verbose", Verbose(), "also print each room's success line in a run of several rooms");
  app.add_flag("--pretty", Pretty(), "indent JSON output instead of one document per line");
  app.fallthrough();
}

}  // namespace varnel::cli
