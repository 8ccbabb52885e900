// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_TABULATEDPDF_H
#define TLS_TABULATEDPDF_H

// Forwarding header, kept for one release: the class lives beside its
// source now. Include <InclinedShowers/TankResponse/TabulatedPDF.h> instead.
#include <InclinedShowers/TankResponse/TabulatedPDF.h>

#endif
