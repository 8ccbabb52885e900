// What the simulator prints goes through utl::LibraryOutput, and its process
// end through utl::EndProcess.

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <common/CapturedLibraryOutput.h>
#include <common/TemporaryDirectory.h>
#include <utl/LibraryOutput.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using orvane::test::CapturedLibraryOutput;

// Points the simulator at an empty temporary folder, so that reading its tables fails, and checks
// the captured text. One test expects Load to throw; the other installs ThrowInstead as the
// process end, which turns the constructor's exit status and message into an exception.
[[noreturn]] void
ThrowInstead(const int status, const std::string& message)
{
  throw std::runtime_error(std::to_string(status) + ": " + message);
}

TEST(LibraryOutput, TheSimulatorPrintsThroughIt)
{
  const orvane::test::TemporaryDirectory folder;
  const CapturedLibraryOutput captured;
  EXPECT_THROW(TabulatedTankSimulatorNS::TankResponse::Load(folder.GetPath().string()), std::exception);
  EXPECT_NE(captured.Text().find("Could not open " + folder.GetPath().string() + "/cdffiles-2010/muon.dat file \n"),
            std::string::npos)
      << captured.Text();
}

// The process end of a table set that cannot be loaded, made a throw.
TEST(LibraryOutput, AProgramTurnsTheProcessEndIntoAThrow)
{
  const orvane::test::TemporaryDirectory folder;
  const CapturedLibraryOutput captured;
  // The setting outlives this test, so the previous handler is kept and put back at the end.
  const utl::ProcessEnd previous = utl::SetProcessEnd(&ThrowInstead);
  try {
    TabulatedTankSimulatorNS::TankResponse(false, folder.GetPath().string());
    // FAIL would return from the test here and skip putting back the previous handler.
    ADD_FAILURE() << "the missing tables were taken";
  } catch (const std::runtime_error& error) {
    // The leading 1 is the exit status that ThrowInstead puts before the message.
    EXPECT_EQ(std::string(error.what()),
              "1: Severe problem initializing TankResponse | Failed reading/writing CDF Files  ");
  }
  utl::SetProcessEnd(previous);
  EXPECT_NE(captured.Text().find("Severe problem initializing TankResponse | Failed reading/writing CDF Files  \n"),
            std::string::npos);
}

}  // namespace
