/*
 * Checks that library text goes to standard output except while a capture object is alive, and
 * that ending the process yields the given exit code.
 */
#include <common/CapturedLibraryOutput.h>
#include <utl/LibraryOutput.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using orvane::test::CapturedLibraryOutput;

TEST(LibraryOutput, IsStandardOutputUntilPointedElsewhere)
{
  EXPECT_EQ(&utl::LibraryOutput(), &std::cout);
  {
    // The inner scope ends the capture, so the check after it sees standard output restored.
    const CapturedLibraryOutput captured;
    utl::PrintLibraryOutput("Reading %s file \n", "muon.dat");
    utl::LibraryOutput() << '.' << std::flush;
    EXPECT_EQ(captured.Text(), "Reading muon.dat file \n.");
  }
  EXPECT_EQ(&utl::LibraryOutput(), &std::cout);
}

TEST(LibraryOutputDeathTest, TheProcessEndsByDefault)
{
  EXPECT_EXIT(utl::EndProcess(1, "table set"), testing::ExitedWithCode(1), "");
}

}  // namespace
