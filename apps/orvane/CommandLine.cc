#include "CommandLine.h"

#include "Commands.h"
#include "LibraryOutput.h"
#include "OutputFile.h"
#include "UsageError.h"

#include <utl/AtomicFile.h>
#include <utl/ErrorLogger.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The user's commands first, in the order of a typical session; the
// generators of example data after them, as one group, then the shell's.
void
AddCommands(CLI::App& application, std::ostream& out)
{
  AddTankResponseCommand(application, out);
  AddEmRatioCommand(application, out);
  AddMuonProfileCommand(application, out);
  AddPeCommand(application, out);
  AddRootCommand(application, out);

  CLI::App* const examples = application.add_subcommand(
      "make-example", "Write the example data files of the models (made-up physics, documented in each generator)");
  examples->require_subcommand(1);
  AddTabularExample(*examples, "tabular");
  AddSkelmarExample(*examples, "skelmar");
  AddOndrelInterExample(*examples, "ondrel-inter");
  AddOndrelMuonProfileExample(*examples, "ondrel-muon-profile");
  AddTankSimulatorExample(*examples, "tank-simulator");
  examples->group("Example data");  // after the generators, which would inherit it

  AddCompletionCommand(application, out);
}

// --help-all with the whole tree: each subcommand's own help below its
// parent's, so that the man page made from it holds every option.
class TreeFormatter : public CLI::Formatter {
 public:
  std::string make_expanded(const CLI::App* sub) const override
  {
    std::string text = CLI::Formatter::make_expanded(sub);
    for (const CLI::App* child : sub->get_subcommands([](const CLI::App* app) { return !app->get_group().empty(); })) {
      std::string nested = "\n" + make_expanded(child);
      std::string indented;
      for (std::size_t at = 0; at < nested.size(); ++at) {
        indented += nested[at];
        if (nested[at] == '\n' && at + 1 < nested.size())
          indented += "  ";
      }
      text += indented;
    }
    return text;
  }
};

// Where the installed examples are: beside the executable's folder, as the
// package installs them. Outside an installation, the layout is named.
std::string
ExamplesFooter()
{
  std::string folder = "<prefix>/" ORVANE_INSTALL_EXAMPLES_DIR "/";
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed = (executable.parent_path() / ORVANE_EXAMPLES_FROM_BINDIR).lexically_normal();
    if (std::filesystem::is_directory(installed, error))
      folder = installed.string() + "/";
  }
  return "The example configurations and data are installed in " + folder +
         "; the README's commands run from the folder above it, e.g.\n"
         "  orvane tank-response --config examples/SimpleTankResponse.xml --theta 70 --r 1000 --muons 3\n"
         "Each subcommand has its own --help.";
}

// Optimal string alignment distance: Levenshtein's insertions, deletions
// and substitutions, plus transpositions of neighbours ("tehta").
std::size_t
EditDistance(const std::string& a, const std::string& b)
{
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "; did you mean 'x'?" for the closest of `names` to `word` when it is
// close enough to be a slip (at most a third of its letters changed, or
// a prefix of one name), else the names to choose from.
std::string
Suggestion(const std::string& word, const std::vector<std::string>& names)
{
  std::string best;
  std::size_t bestDistance = std::string::npos;
  std::vector<std::string> prefixed;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(word, name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = name;
    }
    if (word.size() > 2 && name.compare(0, word.size(), word) == 0)
      prefixed.push_back(name);
  }
  if (!best.empty() && bestDistance <= std::max<std::size_t>(1, word.size() / 3))
    return "; did you mean '" + best + "'?";
  if (prefixed.size() == 1)
    return "; did you mean '" + prefixed.front() + "'?";
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : ", ") + name;
  return list.empty() ? "" : "; known: " + list;
}

std::vector<std::string>
SubcommandNames(const CLI::App& app)
{
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({}))
    if (!sub->get_group().empty())
      names.push_back(sub->get_name());
  return names;
}

std::vector<std::string>
OptionNames(const CLI::App& app)
{
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options())
    if (!option->get_group().empty())
      for (const std::string& name : option->get_lnames())
        names.push_back("--" + name);
  return names;
}

bool
LooksLikeOption(const std::string& word)
{
  if (word.size() < 2 || word[0] != '-')
    return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return *end != '\0';  // "-40" is a value
}

const CLI::App*
FindSubcommand(const CLI::App& app, const std::string& name)
{
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->check_name(name))
      return sub;
  return nullptr;
}

// What went wrong on the command line, found by walking it as CLI11 does:
// the first option or subcommand that the command reached does not know,
// with the closest known name. `path` becomes the deepest subcommand
// reached, "orvane tank-response", for the pointer to its --help.
std::optional<std::string>
Diagnose(const CLI::App& application, const std::vector<std::string>& arguments, std::string& path)
{
  const CLI::App* current = &application;
  path = "orvane";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--")
      return std::nullopt;
    if (LooksLikeOption(word)) {
      const std::string name = word.substr(0, word.find('='));
      const CLI::Option* const option = current->get_option_no_throw(name);
      if (!option)
        return "unknown option '" + name + "'" + Suggestion(name, OptionNames(*current));
      if (word.find('=') != std::string::npos)
        continue;
      const int most = option->get_items_expected_max();
      for (int taken = 0; taken < most && i + 1 < arguments.size(); ++taken) {
        const std::string& next = arguments[i + 1];
        if (taken >= option->get_items_expected_min() && (LooksLikeOption(next) || FindSubcommand(*current, next)))
          break;
        ++i;
      }
      continue;
    }
    if (const CLI::App* const sub = FindSubcommand(*current, word)) {
      current = sub;
      path += " " + word;
      continue;
    }
    if (!current->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty())
      continue;  // a file name of root ls, say
    if (!current->get_subcommands({}).empty())
      return "unknown subcommand '" + word + "'" + Suggestion(word, SubcommandNames(*current));
    return "unexpected argument '" + word + "'";
  }
  return std::nullopt;
}

// The deepest subcommand that ran, "orvane pe build".
std::string
ParsedPath(const CLI::App& application)
{
  std::string path = "orvane";
  const CLI::App* current = &application;
  while (!current->get_subcommands().empty()) {
    current = current->get_subcommands().front();
    path += " " + current->get_name();
  }
  return path;
}

// One line: a library's message may end in or hold line breaks.
std::string
OneLine(std::string text)
{
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  std::string line;
  for (const char c : text) {
    if (c == '\n')
      line += "; ";
    else
      line += c;
  }
  return line;
}

// The library's log, held while a command runs. On success it is passed on
// to standard error as it came; when the command fails, the errors logged
// last are the reason of the failure and join its one line.
class HeldLog {
 public:
  HeldLog() { utl::ErrorLogger::GetInstance().SetStream(&fText); }
  ~HeldLog() { utl::ErrorLogger::GetInstance().SetStream(nullptr); }
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;

  void PassOn() const { std::cerr << fText.str(); }

  /// Passes on the log before its trailing errors and returns `what` with
  /// those errors' messages, the reasons of the failure, in parentheses.
  std::string Failure(const std::string& what) const
  {
    std::vector<std::string> messages;
    std::istringstream lines(fText.str());
    for (std::string line; std::getline(lines, line);) {
      const bool starts = line.rfind("ERROR ", 0) == 0 || line.rfind("WARNING ", 0) == 0 ||
                          line.rfind("INFO ", 0) == 0 || line.rfind("DEBUG ", 0) == 0 || line.rfind("FATAL ", 0) == 0;
      if (starts || messages.empty())
        messages.push_back(line);
      else
        messages.back() += "\n" + line;
    }
    std::size_t reasons = messages.size();
    while (reasons > 0 && messages[reasons - 1].rfind("ERROR ", 0) == 0)
      --reasons;
    for (std::size_t k = 0; k < reasons; ++k)
      std::cerr << messages[k] << '\n';
    const std::string line = OneLine(what);
    std::string because;
    for (std::size_t k = reasons; k < messages.size(); ++k) {
      const std::size_t text = messages[k].find("]: ");
      const std::string reason = OneLine(text == std::string::npos ? messages[k] : messages[k].substr(text + 3));
      if (line.find(reason) == std::string::npos)
        because += (because.empty() ? "" : "; ") + reason;
    }
    return because.empty() ? line : line + " (" + because + ")";
  }

 private:
  std::ostringstream fText;
};

void
ReportError(const std::string& path, const std::string& message, const bool pointToHelp)
{
  LibraryOutputOnStandardError::EndOpenLine();
  const std::string where = path == "orvane" ? "" : path.substr(7) + ": ";
  std::cerr << "orvane: " << where << OneLine(message);
  if (pointToHelp)
    std::cerr << " (see " << path << " --help)";
  std::cerr << std::endl;
}

bool
WriteAll(const int descriptor, const std::string& data)
{
  return utl::WriteAll(descriptor, data.data(), data.size()) == data.size();
}

int
Run(const int argc, const char* const* const argv)
{
  ReportFileSizeLimit();
  std::ostringstream out;
  CLI::App application{"orvane: evaluate the libOrvaneTools models on configurations and data files", "orvane"};
  application.require_subcommand(1);
  application.set_version_flag("--version", "orvane " ORVANE_VERSION);
  application.set_help_all_flag("--help-all", "Print the help of every subcommand and exit");
  application.footer(ExamplesFooter());
  application.formatter(std::make_shared<TreeFormatter>());  // before the subcommands, which take it over
  AddCommands(application, out);

  int status = 0;
  {
    const LibraryOutputOnStandardError redirect;
    const HeldLog log;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
      application.parse(argc, argv);
      log.PassOn();
    } catch (const CLI::ParseError& error) {
      log.PassOn();
      if (error.get_exit_code() == 0) {  // --help and --version
        application.exit(error, out, std::cerr);
      } else {
        std::string path;
        const std::optional<std::string> diagnosis = Diagnose(application, arguments, path);
        ReportError(path, diagnosis ? *diagnosis : error.what(), true);
        status = 2;
      }
    } catch (const ReportedError&) {
      log.PassOn();
      status = 1;
    } catch (const UsageError& error) {
      log.PassOn();
      ReportError(ParsedPath(application), error.what(), true);
      status = 1;
    } catch (const std::exception& error) {
      ReportError(ParsedPath(application), log.Failure(error.what()), false);
      status = 1;
    }
  }
  if (status != 0)
    return status;  // no half a result
  std::cout.flush();
  std::fflush(stdout);
  if (!WriteAll(STDOUT_FILENO, out.str())) {
    std::cerr << "orvane: cannot write the results to standard output: " << std::strerror(errno) << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int
RunCommandLine(const int argc, const char* const* const argv)
{
  return Run(argc, argv);
}

int
RunCommandLine(const std::vector<std::string>& arguments)
{
  std::vector<const char*> argv{"orvane"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  return RunCommandLine(int(argv.size()), argv.data());
}

}  // namespace orvane
