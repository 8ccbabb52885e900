// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_VERBOSITY_H
#define UTL_VERBOSITY_H

namespace utl {

/// How much a message asks to be shown; eDefault leaves it to the logger.
struct Verbosity {
  enum EVerbosity { eDefault = -1, eSilent = 0, eTerse = 1, eVerbose = 2, eAnnoying = 3 };
};

}  // namespace utl

#endif
