// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/VectorInterpolator2D.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace utl {
namespace Spline {

namespace {

// Turns node values into four coefficients per component and node, and evaluates a point from the
// four corner nodes of its cell. Both constructors build the axis operators first; the
// coefficients are then computed for all components at once, or left to the first evaluation of
// each. Evaluations go through Combine, which calls Require before it reads coefficients. The
// mutex and the ready flags, shared by const calls from several threads, guard that late
// computation.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void
VectorInterpolator2D::FreeValues::operator()(double* const values) const noexcept
{
  // The buffer comes from malloc or aligned_alloc, so it must go back through free; delete[] would
  // not match.
  std::free(values);
}

// Room for `n` values, not initialised. Many megabytes of them (whole traces
// at every node) are written once at construction: in 4 KiB pages their
// page faults were most of a model's set-up, so large buffers ask for huge
// pages.
std::unique_ptr<double[], VectorInterpolator2D::FreeValues>
VectorInterpolator2D::AllocateValues(const std::size_t n)
{
  // At least one double is requested, because malloc(0) may return null, which would be taken for
  // a failure below.
  const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(double);
  void* memory = nullptr;
  if (bytes >= kHugePage) {
    // aligned_alloc is given a whole multiple of the alignment: a request of 3 MiB is rounded up
    // to 4 MiB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, rounded);
    // The advice is only a hint, so its result is not checked: the buffer works with ordinary
    // pages too.
    if (memory)
      ::madvise(memory, rounded, MADV_HUGEPAGE);
  } else {
    memory = std::malloc(bytes);
  }
  if (!memory)
    throw std::bad_alloc();
  return std::unique_ptr<double[], FreeValues>(static_cast<double*>(memory));
}

VectorInterpolator2D::VectorInterpolator2D(const double xMin, const double xMax, const double yMin, const double yMax,
                                           const boost::const_multi_array_ref<double, 3>& values,
                                           const EBoundaryCondition xBoundary, const EBoundaryCondition yBoundary,
                                           const ECoefficients when) :
  fX(xMin, xMax, values.shape()[1], xBoundary),
  fY(yMin, yMax, values.shape()[2], yBoundary),
  fNComponents(values.shape()[0])
{
  // The axes have already refused bad ranges and node counts in the initialiser list, so the
  // component count is what remains to check.
  if (!fNComponents)
    throw std::invalid_argument("spline interpolator needs at least one component");
  const std::size_t nx = fX.GetNNodes();
  const std::size_t ny = fY.GetNNodes();
  const auto* const base = values.index_bases();

  fKx = fX.SecondDerivativeOperator();
  fKy = fY.SecondDerivativeOperator();
  fValues = AllocateValues(fNComponents * nx * ny);
  // The common case, a plain C-ordered array, is read straight from memory.
  const bool plain = values.storage_order() == boost::c_storage_order() && !base[0] && !base[1] && !base[2];
  for (std::size_t k = 0; k < fNComponents; ++k)
    for (std::size_t i = 0; i < nx; ++i)
      for (std::size_t j = 0; j < ny; ++j) {
        // Row-major position, with j running fastest: for nx = 3 and ny = 4, component 1 at node
        // (2, 3) is at (1·3 + 2)·4 + 3 = 23, the last of two components' 24 values.
        const double v = plain ? values.data()[(k * nx + i) * ny + j]
                               : values[base[0] + long(k)][base[1] + long(i)][base[2] + long(j)];
        if (!std::isfinite(v)) {
          std::ostringstream message;
          message << "spline interpolator: value " << v << " of component " << k << " at node (" << i << ", " << j
                  << ") is not finite";
          throw std::invalid_argument(message.str());
        }
        fValues[(k * nx + i) * ny + j] = v;
      }
  // fValues is kept on this path, as ComputeOnFirstUse reads it later.
  if (when == eOnFirstUse) {
    StartOnFirstUse();
    return;
  }
  fCoefficients.reset(new double[fNComponents * nx * ny * kCoefficients]);
  for (std::size_t k = 0; k < fNComponents; ++k)
    ComputeCoefficients(fValues.get() + k * nx * ny, &fCoefficients[k * nx * ny * kCoefficients]);
  // The first coefficient of each node repeats its value, so the separate copy can go. fReady
  // stays null here, which Require takes to mean that everything is computed.
  fValues.reset();
}

VectorInterpolator2D::VectorInterpolator2D(const double xMin, const double xMax, const std::size_t nx,
                                           const double yMin, const double yMax, const std::size_t ny,
                                           const std::size_t nComponents, NodeValues nodeValues,
                                           const EBoundaryCondition xBoundary, const EBoundaryCondition yBoundary) :
  fX(xMin, xMax, nx, xBoundary),
  fY(yMin, yMax, ny, yBoundary),
  fNComponents(nComponents),
  fNodeValues(std::move(nodeValues))
{
  if (!fNComponents)
    throw std::invalid_argument("spline interpolator needs at least one component");
  // An empty function has to be refused now: ComputeOnFirstUse takes it as the sign that the
  // values are in fValues, which this constructor leaves null.
  if (!fNodeValues)
    throw std::invalid_argument("spline interpolator needs a function giving the node values");
  fKx = fX.SecondDerivativeOperator();
  fKy = fY.SecondDerivativeOperator();
  StartOnFirstUse();
}

void
VectorInterpolator2D::StartOnFirstUse()
{
  // Not value-initialised: the pages of components never evaluated are
  // never touched.
  fCoefficients.reset(new double[fNComponents * fX.GetNNodes() * fY.GetNNodes() * kCoefficients]);
  fReady.reset(new std::atomic<bool>[fNComponents]);
  // Each flag is set explicitly, as new[] need not initialise atomics. Relaxed order is enough
  // while the object is still being constructed.
  for (std::size_t k = 0; k < fNComponents; ++k)
    fReady[k].store(false, std::memory_order_relaxed);
  fMutex.reset(new std::mutex);
}

// Memberwise moving works because the atomics and the mutex, which cannot be moved, are held
// through pointers. The source loses its coefficients but keeps its component count, so it must
// not be evaluated afterwards.
VectorInterpolator2D::VectorInterpolator2D(VectorInterpolator2D&& other) noexcept = default;
VectorInterpolator2D::~VectorInterpolator2D() = default;

void
VectorInterpolator2D::ComputeCoefficients(const double* const f, double* const c) const
{
  const std::size_t nx = fX.GetNNodes();
  const std::size_t ny = fY.GetNNodes();
  const std::vector<double>& kx = fKx;
  const std::vector<double>& ky = fKy;
  // Tensor product: the x spline's second derivatives are Kx·F, the y
  // spline's F·Kyᵀ, and the mixed term Kx·F·Kyᵀ, for F the nx × ny node
  // values. The grids are small, so plain loops over the dense K beat a
  // matrix library's set-up per component.
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      double* const node = c + (i * ny + j) * kCoefficients;
      node[0] = f[i * ny + j];
      node[1] = 0;
      node[2] = 0;
      // Row i of Kx is applied along x at fixed j, then row j of Ky along y at fixed i.
      for (std::size_t l = 0; l < nx; ++l)
        node[1] += kx[i * nx + l] * f[l * ny + j];
      for (std::size_t l = 0; l < ny; ++l)
        node[2] += ky[j * ny + l] * f[i * ny + l];
    }
  // This needs a second pass: the mixed term at (i, j) sums slot 1 over the whole row i, including
  // nodes that the first pass reaches only after j.
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      double mixed = 0;
      for (std::size_t l = 0; l < ny; ++l)
        mixed += ky[j * ny + l] * c[(i * ny + l) * kCoefficients + 1];
      c[(i * ny + j) * kCoefficients + 3] = mixed;
    }
}

void
VectorInterpolator2D::ComputeOnFirstUse(const std::size_t k) const
{
  const std::lock_guard<std::mutex> lock(*fMutex);
  // Another thread may have finished this component while this one waited for the lock. The mutex
  // already orders the two, so a relaxed load is enough.
  if (fReady[k].load(std::memory_order_relaxed))
    return;
  const std::size_t nodes = fX.GetNNodes() * fY.GetNNodes();
  double* const coefficients = &fCoefficients[k * nodes * kCoefficients];
  if (!fNodeValues) {
    ComputeCoefficients(fValues.get() + k * nodes, coefficients);
  } else {
    std::vector<double> values(nodes);
    // The function runs with the mutex held, so it must not evaluate a component of this object
    // that is not ready yet. If it throws, or a value fails the check below, the flag stays false
    // and the next evaluation asks again.
    fNodeValues(k, values.data());
    for (std::size_t n = 0; n < nodes; ++n)
      if (!std::isfinite(values[n])) {
        std::ostringstream message;
        // The flat index is split back into a node: with ny = 4, n = 7 is node (1, 3).
        message << "spline interpolator: value " << values[n] << " of component " << k << " at node ("
                << n / fY.GetNNodes() << ", " << n % fY.GetNNodes() << ") is not finite";
        throw std::invalid_argument(message.str());
      }
    ComputeCoefficients(values.data(), coefficients);
  }
  // This store comes last and pairs with the acquire load in Require: a thread that sees true also
  // sees the finished coefficients, without taking the lock.
  fReady[k].store(true, std::memory_order_release);
}

inline double
VectorInterpolator2D::Combine(const std::size_t component, const UniformAxis::Weights& wx,
                              const UniformAxis::Weights& wy) const
{
  const std::size_t ny = fY.GetNNodes();
  Require(component);
  // GetWeights gives a cell of at most n − 2 per axis, so the next node in x and y exists. With ny
  // = 4, cell (1, 2) uses nodes 6 and 7, then 10 and 11.
  const double* const p00 = &fCoefficients[((component * fX.GetNNodes() + wx.fCell) * ny + wy.fCell) * kCoefficients];
  const double* const p01 = p00 + kCoefficients;
  const double* const p10 = p00 + ny * kCoefficients;
  const double* const p11 = p10 + kCoefficients;
  // The y spline through the values of each x node and through their x
  // second derivatives, then the x spline through those four results.
  const double value0 = wy.fA * p00[0] + wy.fC * p00[2] + wy.fB * p01[0] + wy.fD * p01[2];
  const double curvature0 = wy.fA * p00[1] + wy.fC * p00[3] + wy.fB * p01[1] + wy.fD * p01[3];
  const double value1 = wy.fA * p10[0] + wy.fC * p10[2] + wy.fB * p11[0] + wy.fD * p11[2];
  const double curvature1 = wy.fA * p10[1] + wy.fC * p10[3] + wy.fB * p11[1] + wy.fD * p11[3];
  // At the lower corner of a cell both fractions are 0, so fA is 1 and the other weights vanish:
  // the result is p00[0], the node value itself.
  return wx.fA * value0 + wx.fC * curvature0 + wx.fB * value1 + wx.fD * curvature1;
}

void
VectorInterpolator2D::Evaluate(const double x, const double y, double* const values) const
{
  // The weights depend only on the point, so they are worked out once and shared by all
  // components.
  const UniformAxis::Weights wx = fX.GetWeights(x);
  const UniformAxis::Weights wy = fY.GetWeights(y);
  for (std::size_t k = 0; k < fNComponents; ++k)
    values[k] = Combine(k, wx, wy);
}

void
VectorInterpolator2D::Evaluate(const double x, const double y, std::vector<double>& values) const
{
  values.resize(fNComponents);
  Evaluate(x, y, values.data());
}

std::vector<double>
VectorInterpolator2D::operator()(const double x, const double y) const
{
  std::vector<double> values(fNComponents);
  Evaluate(x, y, values.data());
  return values;
}

double
VectorInterpolator2D::EvaluateComponent(const std::size_t component, const double x, const double y) const
{
  // Combine indexes the flags and coefficients unchecked, so the range is tested before the call.
  if (component >= fNComponents) {
    std::ostringstream message;
    message << "spline interpolator: component " << component << " asked of " << fNComponents;
    throw std::out_of_range(message.str());
  }
  return Combine(component, fX.GetWeights(x), fY.GetWeights(y));
}

}  // namespace Spline
}  // namespace utl
