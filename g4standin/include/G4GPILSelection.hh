// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4GPILSELECTION_HH
#define G4GPILSELECTION_HH

// Gives two selection outcomes; CandidateForSelection is 0, hence what value-initialisation
// yields.
enum G4GPILSelection { CandidateForSelection, NotCandidateForSelection };

#endif
