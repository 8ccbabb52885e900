// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <tls/G4OutputHandler.h>
#include <utl/ErrorLogger.h>
#include <G4RunManager.hh>
#include <G4UImanager.hh>
#include <G4ios.hh>

#include <gtest/gtest.h>

#include <memory>

namespace {

using g4test::InFreshProcess;
using g4test::LogCapture;
using g4test::StdoutCapture;

// Checks that a handler object takes over Geant4's output for as long as it lives. Construction is
// enough to send G4cout to the logger as INFO and G4cerr as ERROR, and destruction hands the text
// back to stdout. The captures are set up before the handler, so the tests can tell which side
// received a text. The last test lets the run manager die first, which takes away the interpreter
// the handler was attached to.
TEST(G4OutputHandler, RoutesGeant4OutputByStream)
{
  InFreshProcess([] {
    LogCapture log;
    tls::G4OutputHandler handler;
    // The pieces up to G4endl arrive as one entry, without the line end.
    G4cout << "from cout " << 42 << G4endl;
    G4cerr << "from cerr" << G4endl;

    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fSeverity, "INFO");
    EXPECT_EQ(entries[0].fFunction, "ReceiveG4cout");
    EXPECT_EQ(entries[0].fMessage, "from cout 42");
    EXPECT_EQ(entries[1].fSeverity, "ERROR");
    EXPECT_EQ(entries[1].fFunction, "ReceiveG4cerr");
    EXPECT_EQ(entries[1].fMessage, "from cerr");
  });
}

TEST(G4OutputHandler, PassesTheTextUnchangedAndReportsSuccess)
{
  InFreshProcess([] {
    std::ostringstream raw;
    // A raw stream shows the exact bytes: the message keeps its own final newline, and the logger
    // adds another.
    utl::ErrorLogger::GetInstance().SetStream(&raw);
    tls::G4OutputHandler handler;
    EXPECT_EQ(handler.ReceiveG4cout("two\nlines\n"), 0);
    EXPECT_EQ(handler.ReceiveG4cerr("bad"), 0);
    const std::string text = raw.str();
    EXPECT_NE(text.find("]: two\nlines\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR ReceiveG4cerr"), std::string::npos) << text;
    // The stream is a local variable, so the logger must let go of it before the lambda ends.
    utl::ErrorLogger::GetInstance().SetStream(nullptr);
  });
}

TEST(G4OutputHandler, GivesTheTerminalBackWhenDestroyed)
{
  InFreshProcess([] {
    LogCapture log;
    StdoutCapture out;
    {
      tls::G4OutputHandler handler;
    }
    G4cout << "after" << G4endl;
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(out.Text(), "after\n");
  });
}

TEST(G4OutputHandler, OutlivesGeant4WithoutTouchingItsDeletedInterpreter)
{
  InFreshProcess([] {
    LogCapture log;
    StdoutCapture out;
    G4RunManager* const runManager = new G4RunManager;
    auto handler = std::make_unique<tls::G4OutputHandler>();
    G4cout << "while Geant4 lives" << G4endl;
    // Geant4 deletes its command interpreter with the run manager.
    delete runManager;
    // Confirms the premise: without it, the lines below would not test a missing interpreter.
    ASSERT_EQ(G4UImanager::GetUIpointer(), nullptr);
    G4cout << "after Geant4" << G4endl;
    handler.reset();
    // A handler built without an interpreter has nothing to attach to, so output stays on the
    // terminal.
    tls::G4OutputHandler late;
    G4cout << "still the terminal" << G4endl;

    EXPECT_EQ(log.Messages("INFO"), std::vector<std::string>{"while Geant4 lives"});
    EXPECT_EQ(out.Text(), "after Geant4\nstill the terminal\n");
  });
}

}  // namespace
