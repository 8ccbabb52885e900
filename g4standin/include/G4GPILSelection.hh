/*
 * Says whether an along-step process may count as limiting the step.
 */
#ifndef G4GPILSELECTION_HH
#define G4GPILSELECTION_HH

enum G4GPILSelection { CandidateForSelection, NotCandidateForSelection };

#endif
