// Tables in text and tsv, and number formatting.

#include <Table.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::Format;

// Pins the exact characters of a small two-column table in both output formats, and checks that
// formatted numbers are short yet parse back to the same double. Each table case prints one table
// twice into string streams.
TEST(Table, AlignsTextAndTabsTsv)
{
  // The first name of a column heads the text output, the second the tsv output.
  orvane::Table table({{"signal[VEM]", "signal_vem"}, {"pdf[1/VEM]", "pdf_per_vem"}});
  table.AddRow(std::vector<double>{0, 0.25});
  table.AddRow(std::vector<double>{10, 1e-300});
  std::ostringstream text;
  table.Print(text, Format::eText);
  EXPECT_EQ(text.str(),
            "signal[VEM]  pdf[1/VEM]\n"
            "0            0.25\n"
            "10           1e-300\n");
  std::ostringstream tsv;
  table.Print(tsv, Format::eTsv);
  EXPECT_EQ(tsv.str(), "signal_vem\tpdf_per_vem\n0\t0.25\n10\t1e-300\n");
}

TEST(FormatNumber, ShortestTextThatReadsBack)
{
  EXPECT_EQ(orvane::FormatNumber(0.1), "0.1");
  EXPECT_EQ(orvane::FormatNumber(1e19), "1e+19");
  EXPECT_EQ(orvane::FormatNumber(70), "70");
  EXPECT_EQ(orvane::FormatNumber(-std::numeric_limits<double>::infinity()), "-inf");
  // Exact equality, not nearness: 59.99999999999999 must not become 60, and the smallest and
  // largest doubles must survive too.
  for (const double value : {1.0 / 3, 59.99999999999999, 5e-324, 1.7976931348623157e308})
    EXPECT_EQ(std::strtod(orvane::FormatNumber(value).c_str(), nullptr), value);
}

}  // namespace
