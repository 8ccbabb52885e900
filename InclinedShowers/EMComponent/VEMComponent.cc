// SPDX-License-Identifier: BSD-3-Clause
#include <tls/VEMComponent.h>

namespace tls {

// Out of line, so that the vtable is emitted once, in the library.
VEMComponent::~VEMComponent() = default;

}  // namespace tls
