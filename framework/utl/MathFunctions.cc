#include <utl/MathFunctions.h>

#include <boost/math/special_functions/gamma.hpp>

namespace utl {

namespace {
// Poles and overflow give ±inf with errno, as lgamma does, instead of a throw.
using GammaPolicy =
    boost::math::policies::policy<boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::domain_error<boost::math::policies::errno_on_error>>;
}  // namespace

double
LogGamma(const double x)
{
  return boost::math::lgamma(x, GammaPolicy());
}

}  // namespace utl
