// SPDX-License-Identifier: BSD-3-Clause
// A file of the ROOT-file layer that includes a model's interface, a layer
// above it: the layer check must name it.
#include <tls/VTankResponse.h>
