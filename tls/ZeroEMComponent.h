// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_ZEROEMCOMPONENT_H
#define TLS_ZEROEMCOMPONENT_H

// Forwarding header, kept for one release: the class lives beside its
// source now. Include <InclinedShowers/EMComponent/ZeroEMComponent.h> instead.
#include <InclinedShowers/EMComponent/ZeroEMComponent.h>

#endif
