// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_GEANT4_GEANT4TESTSUPPORT_H
#define TESTS_GEANT4_GEANT4TESTSUPPORT_H

// Helpers for the tests of the Geant4 run management. Geant4 state (run
// manager, particle table, manager singleton) lives for the whole process,
// so every scenario runs in a child process of its own.

#include <tls/G4VPhysicsListCustomization.h>
#include <G4ParticleDefinition.hh>
#include <G4ParticleTable.hh>
#include <G4ProcessManager.hh>
#include <G4VUserDetectorConstruction.hh>
#include <G4VUserPhysicsList.hh>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace g4test {

/// Runs `body` in a forked child and fails the test when any expectation in
/// the child failed, it threw, or it did not exit normally (sanitizer
/// reports included, since the child exits through std::exit).
void InFreshProcess(const std::function<void()>& body);

/// One message of the framework logger.
struct LogEntry {
  std::string fSeverity;
  std::string fFunction;
  std::string fMessage;
};

/// Captures the framework logger while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<LogEntry> Entries() const;
  /// Messages of one severity ("INFO", "WARNING", "ERROR"), in order.
  std::vector<std::string> Messages(const std::string& severity) const;
  bool Contains(const std::string& severity, const std::string& message) const;
  void Clear() { fStream.str(""); }

 private:
  std::ostringstream fStream;
};

/// Captures std::cout while it exists.
class StdoutCapture {
 public:
  StdoutCapture() : fOld(std::cout.rdbuf(fStream.rdbuf())) {}
  ~StdoutCapture() { std::cout.rdbuf(fOld); }
  std::string Text() const { return fStream.str(); }
  void Clear() { fStream.str(""); }

 private:
  std::ostringstream fStream;
  std::streambuf* fOld;
};

/// Events of the test lists and geometries, in the order they happened
/// ("A:ConstructParticle", "B:Inactivate", ...).
std::vector<std::string>& Events();
/// The events of `Events()` that start with `prefix`.
std::vector<std::string> EventsOf(const std::string& prefix);

/// A module's physics list with custom processes: records every call.
class RecordingPhysicsList : public tls::G4VPhysicsListCustomization {
 public:
  explicit RecordingPhysicsList(const std::string& name, bool activateResult = true, bool inactivateResult = true,
                                bool* deleted = nullptr);
  ~RecordingPhysicsList() override;
  void SetCuts() override { Record("SetCuts"); }
  void ConstructParticle() override { Record("ConstructParticle"); }
  void ConstructProcess() override { Record("ConstructProcess"); }
  void SetCustomCuts() override { Record("SetCustomCuts"); }
  G4bool ActivateCustomProcesses() override;
  G4bool InactivateCustomProcesses() override;

 private:
  void Record(const std::string& what) { Events().push_back(fName + ":" + what); }
  bool fActivateResult;
  bool fInactivateResult;
  bool* fDeleted;
};

/// A physics list that does not implement the customization interface.
class PlainPhysicsList : public G4VUserPhysicsList {
 public:
  explicit PlainPhysicsList(const std::string& name, bool* deleted = nullptr) : fName(name), fDeleted(deleted) {}
  ~PlainPhysicsList() override;
  void ConstructParticle() override { Events().push_back(fName + ":ConstructParticle"); }
  void ConstructProcess() override { Events().push_back(fName + ":ConstructProcess"); }

 private:
  std::string fName;
  bool* fDeleted;
};

/// A module's geometry: a 1 m box world named "<name>_world".
class TestDetector : public G4VUserDetectorConstruction {
 public:
  explicit TestDetector(const std::string& name) : fName(name) {}
  G4VPhysicalVolume* Construct() override;
  G4VPhysicalVolume* GetLastWorld() const { return fLastWorld; }

 private:
  std::string fName;
  G4VPhysicalVolume* fLastWorld = nullptr;
};

/// Names of the processes of `particle`, in order; empty without a process manager.
std::vector<std::string> ProcessNames(const std::string& particle);
G4VProcess* FindProcess(const std::string& particle, const std::string& process);

}  // namespace g4test

#endif
