#ifndef APPS_ORVANE_COMMANDS_H
#define APPS_ORVANE_COMMANDS_H

// The subcommands of orvane. Each function declares its subcommand on
// `parent` and sets the callback that runs it; a callback writes its
// results to `out`, everything else to std::cerr, and reports a user error
// by throwing orvane::UsageError (or any std::exception).

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <string>

namespace orvane {

void AddTankResponseCommand(CLI::App& parent, std::ostream& out);
void AddEmRatioCommand(CLI::App& parent, std::ostream& out);
void AddMuonProfileCommand(CLI::App& parent, std::ostream& out);
void AddPeCommand(CLI::App& parent, std::ostream& out);
void AddRootCommand(CLI::App& parent, std::ostream& out);

/// `completion bash`: a bash completion script for the whole of `parent`'s
/// command tree as it stands when the command runs.
void AddCompletionCommand(CLI::App& parent, std::ostream& out);

CLI::App* AddTabularExample(CLI::App& parent, const std::string& name);
CLI::App* AddSkelmarExample(CLI::App& parent, const std::string& name);
CLI::App* AddOndrelInterExample(CLI::App& parent, const std::string& name);
CLI::App* AddOndrelMuonProfileExample(CLI::App& parent, const std::string& name);
CLI::App* AddTankSimulatorExample(CLI::App& parent, const std::string& name);

}  // namespace orvane

#endif
