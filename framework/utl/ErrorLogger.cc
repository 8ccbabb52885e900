// SPDX-License-Identifier: BSD-3-Clause
#include <utl/ErrorLogger.h>

#include <iostream>

namespace utl {

// Formats each message into one line and writes it to a shared stream, standard error at first.
// One mutex guards the stream, the minimum severity and the base directory, so settings may change
// while other threads log and apply from the next message on. The stringstream overload of Log
// forwards to the string one, which filters and writes.
ErrorLogger::ErrorLogger() : fStream(&std::cerr) {}

const char*
ErrorLogger::GetSeverityName(const ESeverityLevel severity)
{
  switch (severity) {
    case eDebug:
      return "DEBUG";
    case eInfo:
      return "INFO";
    case eWarning:
      return "WARNING";
    case eError:
      return "ERROR";
    case eFatal:
      return "FATAL";
  }
  return "UNKNOWN";
}

void
ErrorLogger::Log(const ESeverityLevel severity, const std::string& functionName, const std::string& fileName,
                 const int lineNumber, const std::string& message, const Verbosity::EVerbosity verbosity,
                 const bool stripBaseDir) const
{
  // Tested before locking, so a silent message never waits for another thread.
  if (verbosity == Verbosity::eSilent)
    return;
  std::lock_guard<std::mutex> lock(fMutex);
  if (severity < fMinSeverity)
    return;
  std::string file = fileName;
  // With base directory "/a/b/", "/a/b/c/d.cc" is shown as "c/d.cc"; a name that does not start
  // with it stays whole.
  if (stripBaseDir && !fBaseDirectory.empty() && file.compare(0, fBaseDirectory.size(), fBaseDirectory) == 0)
    file.erase(0, fBaseDirectory.size());
  // One write per message, so that lines from several threads never mix.
  std::ostringstream line;
  line << GetSeverityName(severity) << ' ' << functionName << " [" << file << ':' << lineNumber << "]: " << message
       << '\n';
  *fStream << line.str() << std::flush;
}

void
ErrorLogger::Log(const ESeverityLevel severity, const std::string& functionName, const std::string& fileName,
                 const int lineNumber, const std::ostringstream& message, const Verbosity::EVerbosity verbosity,
                 const bool stripBaseDir) const
{
  // No lock here: fMutex is not recursive, and the overload called takes it.
  Log(severity, functionName, fileName, lineNumber, message.str(), verbosity, stripBaseDir);
}

void
ErrorLogger::SetStream(std::ostream* const stream)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fStream = stream ? stream : &std::cerr;
}

void
ErrorLogger::SetMinSeverity(const ESeverityLevel severity)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fMinSeverity = severity;
}

ErrorLogger::ESeverityLevel
ErrorLogger::GetMinSeverity() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fMinSeverity;
}

void
ErrorLogger::SetBaseDirectory(const std::string& directory)
{
  std::lock_guard<std::mutex> lock(fMutex);
  fBaseDirectory = directory;
  // The closing slash ends the prefix at a folder, so "/a/b" does not cut into "/a/bc/d.cc".
  if (!fBaseDirectory.empty() && fBaseDirectory.back() != '/')
    fBaseDirectory += '/';
}

}  // namespace utl
