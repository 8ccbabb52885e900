// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/ModelRootFile.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>
#include <utl/ErrorLogger.h>
#include <utl/NoDataForModelException.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The model's message stands alone; rootio's reason goes to the log.
TEST(ModelRootFile, FileThatCannotBeOpenedThrowsTheModelsMessageAndLogsTheCause)
{
  const orvane::test::TemporaryDirectory folder;
  // This path is only formed and nothing is written there, while the next file exists but has no
  // ROOT content. The loop thus covers both ways in which opening can fail.
  const std::string absent = (folder.GetPath() / "absent.root").string();
  const std::string text = folder.Write("text.root", "not a ROOT file\n");
  for (const std::string& path : {absent, text}) {
    // A fresh stream for each path keeps the first failure's log text from satisfying the checks
    // for the second.
    std::ostringstream log;
    utl::ErrorLogger::GetInstance().SetStream(&log);
    try {
      tls::OpenModelFile<utl::NoDataForModelException>(path, "ERROR: could not open file " + path);
      ADD_FAILURE() << path << " opened";
    } catch (const utl::NoDataForModelException& error) {
      EXPECT_EQ(error.GetMessage(), "ERROR: could not open file " + path);
    }
    // The logger holds a pointer to the local stream, so it is detached before the stream goes out
    // of scope at the end of the iteration.
    utl::ErrorLogger::GetInstance().SetStream(nullptr);
    // rfind with position 0 can only match at the start, so this is a test for the prefix. The
    // next check wants the path directly after the closing bracket of the log header.
    EXPECT_EQ(log.str().rfind("ERROR ", 0), 0u) << log.str();
    EXPECT_NE(log.str().find("]: " + path), std::string::npos) << log.str();
  }
}

TEST(ModelRootFile, HistogramsAreFoundMissingOrUnreadableWithTheCause)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "data.root").string();
  {
    // The inner block ends the writer's life before the same path is opened for reading below.
    rootio::Writer out(path, rootio::Writer::kUncompressed);
    out.Write(rootio::Hist1D("one", "", 4, 0, 1));
    out.Write(rootio::Hist2D("two", "", 2, 0, 1, 2, 0, 1));
    out.Close();
  }
  const auto file = tls::OpenModelFile<utl::NoDataForModelException>(path, "unused");
  using Exception = utl::NoDataForModelException;

  const auto one = tls::RequireModelHistogram<rootio::Hist1D, Exception>(*file, "one", "unreadable", "missing");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->GetNbinsX(), 4);
  // Find reports an absent name with an empty result, where Require below throws its last argument
  // as the message. The extra parentheses keep the comma between the template arguments from
  // splitting the macro's argument.
  EXPECT_FALSE((tls::FindModelHistogram<rootio::Hist1D, Exception>(*file, "three", "unreadable")));
  try {
    tls::RequireModelHistogram<rootio::Hist1D, Exception>(*file, "three", "unreadable", "three is missing");
    ADD_FAILURE() << "a missing histogram was found";
  } catch (const Exception& error) {
    EXPECT_EQ(error.GetMessage(), "three is missing");
  }
  try {
    // The name is present but holds a 2-D histogram, so even Find has to throw: an empty result is
    // for absent names only.
    tls::FindModelHistogram<rootio::Hist1D, Exception>(*file, "two", "two cannot be read");
    ADD_FAILURE() << "a TH2D was read as a 1-D histogram";
  } catch (const Exception& error) {
    const std::string message = error.GetMessage();
    EXPECT_EQ(message.rfind("two cannot be read: ", 0), 0u) << message;
    // The prefix check would also pass on the bare prefix; the greater length shows that a reason
    // follows it.
    EXPECT_GT(message.size(), std::string("two cannot be read: ").size()) << "the cause is lost";
  }
}

}  // namespace
