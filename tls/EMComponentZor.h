// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_EMCOMPONENTZOR_H
#define TLS_EMCOMPONENTZOR_H

// Forwarding header, kept for one release: the class lives beside its
// source now. Include <InclinedShowers/EMComponent/EMComponentZor.h> instead.
#include <InclinedShowers/EMComponent/EMComponentZor.h>

#endif
