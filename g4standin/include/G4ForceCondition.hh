// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4FORCECONDITION_HH
#define G4FORCECONDITION_HH

// Numbers six force conditions implicitly from 0, so reordering changes their values.
enum G4ForceCondition { InActivated, Forced, NotForced, Conditionally, ExclusivelyForced, StronglyForced };

#endif
