// SPDX-License-Identifier: BSD-3-Clause
// The logger: message layout, severity filter, and whole lines from many threads.

#include <utl/ErrorLogger.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

using testing::HasSubstr;

namespace {

// Points the one shared logger at a string stream owned by the fixture, so a test reads back
// exactly what was logged. Tests may change severity or base directory freely, since TearDown puts
// both back.
class ErrorLoggerTest : public testing::Test {
 protected:
  void SetUp() override
  {
    fLogger.SetStream(&fOutput);
    fLogger.SetMinSeverity(utl::ErrorLogger::eInfo);
  }
  void TearDown() override
  {
    // The logger outlives this fixture, so it must let go of fOutput before the stream is
    // destroyed; otherwise the next message would go to a dead object.
    fLogger.SetStream(nullptr);
    fLogger.SetMinSeverity(utl::ErrorLogger::eInfo);
    fLogger.SetBaseDirectory("");
  }

  utl::ErrorLogger& fLogger = utl::ErrorLogger::GetInstance();
  std::ostringstream fOutput;
};

// Logs from a named free function, since inside a test body the macro would report the name of the
// method gtest generates.
void
LogFromHere()
{
  ORVANE_WARNING("value out of range");
}

TEST_F(ErrorLoggerTest, MacroPassesFunctionFileAndLine)
{
  LogFromHere();
  EXPECT_THAT(fOutput.str(),
              testing::MatchesRegex("WARNING LogFromHere \\[.*ErrorLoggerTest.cc:[0-9]+\\]: value out of range\n"));
}

TEST_F(ErrorLoggerTest, StreamMessagesAreLoggedAsTheirText)
{
  std::ostringstream message;
  message << "found " << 3 << " entries";
  ORVANE_INFO(message);
  EXPECT_THAT(fOutput.str(), HasSubstr("INFO "));
  EXPECT_THAT(fOutput.str(), HasSubstr(": found 3 entries\n"));
}

TEST_F(ErrorLoggerTest, DropsMessagesBelowTheMinimumSeverity)
{
  fLogger.SetMinSeverity(utl::ErrorLogger::eError);
  ORVANE_WARNING("hidden");
  ORVANE_ERROR("shown");
  EXPECT_EQ(fOutput.str().find("hidden"), std::string::npos);
  EXPECT_THAT(fOutput.str(), HasSubstr("ERROR"));
}

TEST_F(ErrorLoggerTest, SilentVerbosityIsNeverShown)
{
  // Error severity passes the eInfo filter set by SetUp, so only the silent verbosity can hold
  // this message back.
  fLogger.Log(utl::ErrorLogger::eError, "f", "file.cc", 1, "quiet", utl::Verbosity::eSilent, true);
  EXPECT_EQ(fOutput.str(), "");
}

TEST_F(ErrorLoggerTest, StripsTheBaseDirectoryOnlyWhenAsked)
{
  fLogger.SetBaseDirectory("/build/src");
  // Apart from the text, only the last argument differs between the two calls: true cuts the base
  // directory and the slash after it, false keeps the full path.
  fLogger.Log(utl::ErrorLogger::eInfo, "f", "/build/src/Geant4/Manager.cc", 7, "a", utl::Verbosity::eDefault, true);
  fLogger.Log(utl::ErrorLogger::eInfo, "f", "/build/src/Geant4/Manager.cc", 7, "b", utl::Verbosity::eDefault, false);
  EXPECT_EQ(fOutput.str(), "INFO f [Geant4/Manager.cc:7]: a\nINFO f [/build/src/Geant4/Manager.cc:7]: b\n");
}

TEST_F(ErrorLoggerTest, LinesFromManyThreadsStayWhole)
{
  constexpr int kThreads = 8;
  constexpr int kMessages = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kMessages; ++i)
        ORVANE_INFO("message from a worker thread");
    });
  for (std::thread& thread : threads)
    thread.join();
  std::istringstream lines(fOutput.str());
  int count = 0;
  // A line torn by another thread fails the suffix check or changes the count, which should be 8 *
  // 200 = 1600.
  for (std::string line; std::getline(lines, line); ++count)
    ASSERT_THAT(line, testing::EndsWith(": message from a worker thread"));
  EXPECT_EQ(count, kThreads * kMessages);
}

}  // namespace
