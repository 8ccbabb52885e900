// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_SIMPLEEMCOMPONENT_H
#define TLS_SIMPLEEMCOMPONENT_H

// Forwarding header, kept for one release: the class lives beside its
// source now. Include <InclinedShowers/EMComponent/SimpleEMComponent.h> instead.
#include <InclinedShowers/EMComponent/SimpleEMComponent.h>

#endif
