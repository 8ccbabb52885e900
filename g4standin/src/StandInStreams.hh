// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4STANDIN_SRC_STANDINSTREAMS_HH
#define G4STANDIN_SRC_STANDINSTREAMS_HH

class G4coutDestination;

namespace g4standin {
/// Where G4cout and G4cerr text goes from now on (nullptr: the terminal).
void SetStreamDestination(G4coutDestination* destination);
}  // namespace g4standin

#endif
