// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <utl/ErrorLogger.h>
#include <G4Box.hh>
#include <G4LogicalVolume.hh>
#include <G4NistManager.hh>
#include <G4PVPlacement.hh>
#include <G4SystemOfUnits.hh>
#include <G4VProcess.hh>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace g4test {

// Supports the Geant4 tests in two ways: it runs a scenario in a forked child, and it records what
// happens so that a test can compare it afterwards. The fake physics lists and the detector append
// "name:step" strings to one process-wide vector, which a test clears before the step it checks.
// Events and flags set inside a child stay in the child's memory, so expectations on them belong
// inside the body; only the exit status comes back.
void
InFreshProcess(const std::function<void()>& body)
{
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << "fork failed";
  if (pid == 0) {
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "uncaught exception: " << e.what();
    }
    std::cout.flush();
    // An ASSERT in the body leaves only the body, so its failure is picked up here. Exiting keeps
    // the child from returning into the test runner and running the remaining tests again.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal fails the first condition, one with failed expectations the second.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the scenario failed in its child process (see its messages above), status " << status;
}

LogCapture::LogCapture()
{
  utl::ErrorLogger::GetInstance().SetStream(&fStream);
}

LogCapture::~LogCapture()
{
  // The logger must let go of fStream before that member is destroyed. A capture nested in another
  // one therefore ends both, as the earlier stream is not put back.
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
}

std::vector<LogEntry>
LogCapture::Entries() const
{
  // A line such as "ERROR Run [a.cc:12]: no list" splits into "ERROR", "Run" and "no list". Lines
  // of another shape are dropped, including the later lines of a multi-line message.
  static const std::regex kLine(R"(^(DEBUG|INFO|WARNING|ERROR|FATAL) (\S+) \[[^\]]*\]: (.*)$)");
  std::vector<LogEntry> entries;
  std::istringstream in(fStream.str());
  std::string line;
  std::smatch match;
  while (std::getline(in, line))
    if (std::regex_match(line, match, kLine))
      entries.push_back({match[1], match[2], match[3]});
  return entries;
}

std::vector<std::string>
LogCapture::Messages(const std::string& severity) const
{
  std::vector<std::string> messages;
  for (const LogEntry& entry : Entries())
    if (entry.fSeverity == severity)
      messages.push_back(entry.fMessage);
  return messages;
}

bool
LogCapture::Contains(const std::string& severity, const std::string& message) const
{
  // Compares the whole message; a part of it does not count.
  for (const std::string& m : Messages(severity))
    if (m == message)
      return true;
  return false;
}

std::vector<std::string>&
Events()
{
  static std::vector<std::string> events;
  return events;
}

std::vector<std::string>
EventsOf(const std::string& prefix)
{
  std::vector<std::string> selected;
  // The prefix "A" also selects the events of a list called "A1"; "A:" does not.
  for (const std::string& event : Events())
    if (event.compare(0, prefix.size(), prefix) == 0)
      selected.push_back(event);
  return selected;
}

RecordingPhysicsList::RecordingPhysicsList(const std::string& name, const bool activateResult,
                                           const bool inactivateResult, bool* const deleted) :
  G4VPhysicsListCustomization(name),
  fActivateResult(activateResult),
  fInactivateResult(inactivateResult),
  fDeleted(deleted)
{}

RecordingPhysicsList::~RecordingPhysicsList()
{
  if (fDeleted)
    *fDeleted = true;
}

G4bool
RecordingPhysicsList::ActivateCustomProcesses()
{
  Record("Activate");
  return fActivateResult;
}

G4bool
RecordingPhysicsList::InactivateCustomProcesses()
{
  Record("Inactivate");
  return fInactivateResult;
}

PlainPhysicsList::~PlainPhysicsList()
{
  if (fDeleted)
    *fDeleted = true;
}

G4VPhysicalVolume*
TestDetector::Construct()
{
  Events().push_back(fName + ":Construct");
  G4Material* const air = G4NistManager::Instance()->FindOrBuildMaterial("G4_AIR");
  // G4Box takes half-lengths, so this world measures 2 m along each axis.
  G4LogicalVolume* const logical = new G4LogicalVolume(new G4Box(fName + "_box", m, m, m), air, fName + "_log");
  fLastWorld = new G4PVPlacement(nullptr, G4ThreeVector(), fName + "_world", logical, nullptr, false, 0);
  return fLastWorld;
}

std::vector<std::string>
ProcessNames(const std::string& particle)
{
  std::vector<std::string> names;
  G4ParticleDefinition* const definition = G4ParticleTable::GetParticleTable()->FindParticle(particle);
  // An unknown particle and one without a process manager look the same to the caller.
  if (!definition || !definition->GetProcessManager())
    return names;
  const G4ProcessVector* const list = definition->GetProcessManager()->GetProcessList();
  for (G4int i = 0; i < static_cast<G4int>(list->size()); ++i)
    names.push_back((*list)[i]->GetProcessName());
  return names;
}

G4VProcess*
FindProcess(const std::string& particle, const std::string& process)
{
  G4ParticleDefinition* const definition = G4ParticleTable::GetParticleTable()->FindParticle(particle);
  if (!definition || !definition->GetProcessManager())
    return nullptr;
  return definition->GetProcessManager()->GetProcess(process);
}

}  // namespace g4test
