/*
 * Writes remarks and warnings to std::cerr; Warn goes through Message, whose EndOpenLine call must
 * come before the text.
 */
#include "Messages.h"

#include "LibraryOutput.h"
#include "Table.h"

#include <iostream>

namespace orvane {

std::ostream&
Message()
{
  LibraryOutputOnStandardError::EndOpenLine();
  return std::cerr;
}

void
Warn(const std::string& message)
{
  Message() << "orvane: warning: " << message << '\n';
}

void
WarnIfRadians(const double thetaDegrees)
{
  // Zero, negative angles and exactly 2 pass silently.
  if (thetaDegrees > 0 && thetaDegrees < 2)
    Warn("zenith " + FormatNumber(thetaDegrees) + " deg: did you mean radians? --theta is in degrees");
}

}  // namespace orvane
