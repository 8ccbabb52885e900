#ifndef ORVANE_COMMANDS_H
#define ORVANE_COMMANDS_H

// The subcommands of orvane. Each function declares its subcommand on
// `parent` and sets the callback that runs it; a callback reports a user
// error by throwing orvane::UsageError (or any std::exception).
//
// The generators of example data take the name they are declared under,
// because each is reachable as `make-example <name>` and, for one release,
// under its former name.

#include <CLI/CLI.hpp>

#include <string>

namespace orvane {

void AddTankResponseCommand(CLI::App& parent);
void AddEmRatioCommand(CLI::App& parent);
void AddMuonProfileCommand(CLI::App& parent);
void AddPeCommand(CLI::App& parent);
void AddRootCommand(CLI::App& parent);

CLI::App* AddTabularExample(CLI::App& parent, const std::string& name);
CLI::App* AddSkelmarExample(CLI::App& parent, const std::string& name);
CLI::App* AddOndrelInterExample(CLI::App& parent, const std::string& name);
CLI::App* AddOndrelMuonProfileExample(CLI::App& parent, const std::string& name);
CLI::App* AddTankSimulatorExample(CLI::App& parent, const std::string& name);

}  // namespace orvane

#endif
