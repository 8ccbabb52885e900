// SPDX-License-Identifier: BSD-3-Clause
#include <utl/MathFunctions.h>

#include <math.h>

namespace utl {

double
LogGamma(const double x)
{
  // The reentrant form: lgamma itself stores the sign of Γ(x) in a global.
  int sign = 0;
  return lgamma_r(x, &sign);
}

}  // namespace utl
