// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the configuration tree: any bytes parsed as an XML
// configuration, then every element read with each typed reader and its
// unit expression evaluated. utl::XMLParseException and
// utl::InvalidConfigurationException are the expected answers to bad text;
// a crash, sanitizer report, leak, timeout or any other exception is a bug,
// and so is a reader that accepts a value it then returns wrong (checked
// where the reader's contract makes the answer known).

#include <utl/Branch.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/XMLParseException.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs one reader; the configuration errors are the readers' answers to bad
// values and end only that reader.
template <typename F>
void
Try(F&& read)
{
  try {
    read();
  } catch (const utl::InvalidConfigurationException&) {
  }
}

void
Check(const bool condition)
{
  if (!condition)
    std::abort();
}

void
ReadElement(const utl::Branch& branch)
{
  branch.GetName();
  branch.GetAttributes();
  branch.GetLocation();
  branch.GetPath();
  branch.GetFileName();
  Try([&] {
    std::string text;
    branch.GetData(text);
    branch.ResolvePath(text);
  });
  Try([&] {
    bool flag = false;
    branch.GetData(flag);
  });
  Try([&] {
    const double unit = branch.GetUnit();
    Check(std::isfinite(unit) && unit > 0);
  });
  // A number that is accepted must be the text's number times the unit:
  // finite, and for counts exactly the count times the truncated unit.
  Try([&] {
    double value = 0;
    branch.GetData(value);
    Check(std::isfinite(value));
  });
  Try([&] {
    unsigned long value = 0;
    branch.GetData(value);
    const long double count = std::strtold(branch.GetDataString().c_str(), nullptr);
    const long double unit = std::trunc(static_cast<long double>(branch.GetUnit()));
    Check(static_cast<long double>(value) == count * unit);
  });
  Try([&] {
    std::vector<double> values;
    branch.GetData(values);
    for (const double value : values)
      Check(std::isfinite(value));
  });
  Try([&] {
    std::vector<unsigned long> values;
    branch.GetData(values);
    const long double unit = std::trunc(static_cast<long double>(branch.GetUnit()));
    const std::string text = branch.GetDataString();
    const char* next = text.c_str();
    for (const unsigned long value : values) {
      char* end = nullptr;
      Check(static_cast<long double>(value) == std::strtold(next, &end) * unit);
      next = end;
    }
  });
  // A child that is not there reads as a configuration error.
  Try([&] {
    double value = 0;
    branch.GetChild("NoSuchChild").GetData(value);
    Check(false);
  });
}

void
Walk(const utl::Branch& branch, const int depth, int& budget)
{
  for (utl::Branch child = branch; child && budget > 0; child = child.GetNextSibling(), --budget) {
    ReadElement(child);
    if (depth < 32)
      Walk(child.GetFirstChild(), depth + 1, budget);
  }
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const utl::Branch top = utl::Reader::FromString(text, utl::Reader::eNONE, "fuzz.xml").GetTopBranch();
    // Bounded, so that a flat document of many elements stays fast.
    int budget = 2000;
    Walk(top, 0, budget);
  } catch (const utl::XMLParseException&) {
  }
  return 0;
}
