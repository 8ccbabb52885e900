#ifndef ORVANE_COMMANDREGISTRY_H
#define ORVANE_COMMANDREGISTRY_H

// Subcommands of the orvane tool register themselves here from their own
// source file, so that adding one touches nothing else:
//
//   namespace { const orvane::CommandRegistration kRegistration{"tank-response", &AddTankResponseCommand}; }
//
// The add function declares the subcommand on the application and sets its
// callback. A callback reports a user error by throwing orvane::UsageError
// (or any std::exception): main prints one line "orvane: <message>" on
// standard error and exits with status 1.

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using AddCommand = std::function<void(CLI::App& application)>;

struct CommandRegistration {
  CommandRegistration(const std::string& name, AddCommand add);
};

/// The registered subcommands in name order.
std::vector<std::pair<std::string, AddCommand>> RegisteredCommands();

}  // namespace orvane

#endif
