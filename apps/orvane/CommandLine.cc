#include "CommandLine.h"

#include "Commands.h"

#include <exception>
#include <iostream>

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

int
Run(const int argc, const char* const* const argv)
{
  CLI::App application{"orvane: evaluate the libOrvaneTools models on configurations and data files", "orvane"};
  application.require_subcommand(1);
  application.set_version_flag("--version", "orvane " ORVANE_VERSION);
  AddCommands(application);
  try {
    application.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0)  // --help and --version
      return application.exit(error);
    std::cerr << "orvane: " << error.what() << " (see orvane --help)" << std::endl;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "orvane: " << error.what() << std::endl;
    return 1;
  }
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
