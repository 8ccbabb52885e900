// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_ERRORLOGGER_H
#define UTL_ERRORLOGGER_H

// The framework logger. One line per message, "SEVERITY function [file:line]:
// message", written to standard error unless another stream is set; messages
// below the minimum severity (info by default) are dropped. Log may be called
// from several threads; each message is written whole.
//
// Library code logs through the ORVANE_INFO/ORVANE_WARNING/ORVANE_ERROR
// macros, which pass the calling function's name, file and line.

#include <utl/LeakingSingleton.h>
#include <utl/Verbosity.h>

#include <iosfwd>
#include <mutex>
#include <sstream>
#include <string>

namespace utl {

class ErrorLogger : public LeakingSingleton<ErrorLogger> {
 public:
  enum ESeverityLevel {
    eDebug = -1,
    eMinSeverity = eDebug,
    eInfo = 0,
    eWarning = 1,
    eError = 2,
    eFatal = 3,
    eMaxSeverity = eFatal
  };

  /// Writes one message. `stripBaseDir` drops the base directory (see
  /// SetBaseDirectory) from the front of `fileName`. A message with
  /// verbosity eSilent is never shown.
  void Log(ESeverityLevel severity, const std::string& functionName, const std::string& fileName, int lineNumber,
           const std::string& message, Verbosity::EVerbosity verbosity = Verbosity::eDefault,
           bool stripBaseDir = true) const;

  void Log(ESeverityLevel severity, const std::string& functionName, const std::string& fileName, int lineNumber,
           const std::ostringstream& message, Verbosity::EVerbosity verbosity = Verbosity::eDefault,
           bool stripBaseDir = true) const;

  /// Where messages go from now on; nullptr restores standard error. The
  /// stream must outlive its use by the logger.
  void SetStream(std::ostream* stream);
  /// Messages of lower severity are dropped.
  void SetMinSeverity(ESeverityLevel severity);
  ESeverityLevel GetMinSeverity() const;
  /// Prefix removed from file names when stripBaseDir is true.
  void SetBaseDirectory(const std::string& directory);

  static const char* GetSeverityName(ESeverityLevel severity);

 private:
  ErrorLogger();
  ~ErrorLogger() = default;
  friend class LeakingSingleton<ErrorLogger>;

  mutable std::mutex fMutex;
  std::ostream* fStream;
  ESeverityLevel fMinSeverity = eInfo;
  std::string fBaseDirectory;
};

}  // namespace utl

#define ORVANE_LOG(severity, message)                                                        \
  ::utl::ErrorLogger::GetInstance().Log((severity), __func__, __FILE__, __LINE__, (message), \
                                        ::utl::Verbosity::eDefault, true)
#define ORVANE_INFO(message) ORVANE_LOG(::utl::ErrorLogger::eInfo, message)
#define ORVANE_WARNING(message) ORVANE_LOG(::utl::ErrorLogger::eWarning, message)
#define ORVANE_ERROR(message) ORVANE_LOG(::utl::ErrorLogger::eError, message)

#endif
