#include "CommandLine.h"

#include "CommandSupport.h"
#include "Commands.h"

#include <utl/ErrorLogger.h>

#include <cctype>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The user's commands first, in the order of a typical session; the
// generators of example data after them, as one group.
void
AddCommands(CLI::App& application)
{
  AddTankResponseCommand(application);
  AddEmRatioCommand(application);
  AddMuonProfileCommand(application);
  AddPeCommand(application);
  AddRootCommand(application);

  CLI::App* const examples = application.add_subcommand(
      "make-example", "Write the example data files of the models (made-up physics, documented in each generator)");
  examples->require_subcommand(1);
  AddTabularExample(*examples, "tabular");
  AddSkelmarExample(*examples, "skelmar");
  AddOndrelInterExample(*examples, "ondrel-inter");
  AddOndrelMuonProfileExample(*examples, "ondrel-muon-profile");
  AddTankSimulatorExample(*examples, "tank-simulator");
  examples->group("Example data");  // after the generators, which would inherit it

  // The generators' former names, kept for scripts; not listed.
  AddTabularExample(application, "tabular-tank-data")->group("");
  AddSkelmarExample(application, "skelmar-example")->group("");
  AddOndrelInterExample(application, "make-ondrel-inter-data")->group("");
  AddOndrelMuonProfileExample(application, "muon-density-map")->group("");
}

// The library's log, held while a command runs. On success it is passed on
// to standard error as it came; when the command fails, the errors logged
// last are the reason of the failure and join its message in one line.
class HeldLog {
 public:
  HeldLog() { utl::ErrorLogger::GetInstance().SetStream(&fText); }
  ~HeldLog() { utl::ErrorLogger::GetInstance().SetStream(nullptr); }
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;

  void PassOn() const { std::cerr << fText.str(); }

  /// The log before the trailing errors, then "orvane: <what> (<reasons>)".
  void ReportFailure(const std::string& what) const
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
    std::cerr << "orvane: " << line << (because.empty() ? "" : " (" + because + ")") << std::endl;
  }

 private:
  // Messages that end in a line break, or hold a few, as one line.
  static std::string OneLine(std::string text)
  {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
      text.pop_back();
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
      std::size_t end = at;
      while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
      text.replace(at, end - at, "; ");
    }
    return text;
  }

  std::ostringstream fText;
};

int
Run(const int argc, const char* const* const argv)
{
  ReportFileSizeLimit();
  CLI::App application{"orvane: evaluate the libOrvaneTools models on configurations and data files", "orvane"};
  application.require_subcommand(1);
  application.set_version_flag("--version", "orvane " ORVANE_VERSION);
  AddCommands(application);
  const HeldLog log;
  try {
    application.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    log.PassOn();
    if (error.get_exit_code() == 0)  // --help and --version
      return application.exit(error);
    std::cerr << "orvane: " << error.what() << " (see orvane --help)" << std::endl;
    return 2;
  } catch (const ReportedError&) {
    log.PassOn();
    return 1;
  } catch (const std::exception& error) {
    log.ReportFailure(error.what());
    return 1;
  }
  log.PassOn();
  return 0;
}

}  // namespace

int
RunCommandLine(const int argc, const char* const* const argv)
{
  // The commands set widths and alignment on std::cout; a caller that runs
  // several command lines in one process gets its stream back as it was.
  std::ios format(nullptr);
  format.copyfmt(std::cout);
  const int status = Run(argc, argv);
  std::cout.copyfmt(format);
  return status;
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
