#include "CommandSupport.h"

#include <utl/Reader.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>

namespace orvane {

namespace {

utl::Branch
FindElement(const utl::Branch& branch, const std::string& name)
{
  for (utl::Branch child = branch.GetFirstChild(); child; child = child.GetNextSibling()) {
    if (child.GetName() == name)
      return child;
    if (const utl::Branch found = FindElement(child, name))
      return found;
  }
  return utl::Branch();
}

double
ParseNumber(const std::string& text, const std::string& option)
{
  std::size_t end = 0;
  double value = 0;
  try {
    value = std::stod(text, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || end != text.size() || !std::isfinite(value))
    throw UsageError(option + ": \"" + text + "\" is not a finite number");
  return value;
}

}  // namespace

utl::Branch
FindModelElement(const std::string& configFile, const std::string& name)
{
  const utl::Branch top = utl::Reader(configFile).GetTopBranch();
  if (name.empty() || top.GetName() == name)
    return top;
  if (const utl::Branch found = FindElement(top, name))
    return found;
  throw UsageError("no element <" + name + "> in " + configFile);
}

std::vector<double>
ParseRange(const std::string& range, const std::string& option)
{
  const auto first = range.find(':');
  const auto second = first == std::string::npos ? std::string::npos : range.find(':', first + 1);
  if (second == std::string::npos)
    throw UsageError(option + ": expected FROM:TO:STEP, found \"" + range + "\"");
  const double from = ParseNumber(range.substr(0, first), option);
  const double to = ParseNumber(range.substr(first + 1, second - first - 1), option);
  const double step = ParseNumber(range.substr(second + 1), option);
  if (!(step > 0) || to < from)
    throw UsageError(option + ": need FROM ≤ TO and STEP > 0 in \"" + range + "\"");
  constexpr double kMaxPoints = 1e6;
  const double count = std::floor((to - from) / step * (1 + 1e-12)) + 1;
  if (count > kMaxPoints)
    throw UsageError(option + ": \"" + range + "\" has more than a million points");
  std::vector<double> values;
  for (int i = 0; i < int(count); ++i)
    values.push_back(from + i * step);  // no accumulated rounding
  return values;
}

void
WithStandardOutputOnStandardError(const std::function<void()>& work)
{
  std::cout.flush();
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (saved >= 0)
      close(saved);
    work();  // cannot redirect: output stays as it is
    return;
  }
  const auto restore = [saved] {
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  };
  try {
    work();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

std::string
FormatNumber(const double value)
{
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

CLI::Validator
Count(const std::uint64_t least, const std::uint64_t most, const std::string& bound)
{
  const std::string range = "whole number " + std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [least, most, range, bound](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || (error != std::errc() && error != std::errc::result_out_of_range) || stop != end)
          return "\"" + text + "\" is not a " + range;
        if (error == std::errc::result_out_of_range || value > most)
          return text + " is more than " + std::to_string(most) + (bound.empty() ? "" : " (" + bound + ")");
        if (value < least)
          return text + " is less than " + std::to_string(least);
        return std::string();
      },
      range + (bound.empty() ? "" : " (" + bound + ")"));
}

void
ReportFileSizeLimit()
{
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orvane
