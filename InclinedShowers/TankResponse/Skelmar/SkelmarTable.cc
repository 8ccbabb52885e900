#include <InclinedShowers/TankResponse/Skelmar/SkelmarTable.h>

#include <InclinedShowers/ModelRootFile.h>
#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <utl/ErrorLogger.h>
#include <utl/LibraryOutput.h>
#include <utl/NoDataForModelException.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Units.h>

#include <Eigen/Core>
#include <Eigen/QR>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace SkelmarTankResponseNS {

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();
constexpr double kSqrtTwoPi = 2.5066282746310007;
constexpr int kNPoints = SkelmarTable::kTableLimit;

// The muon numbers 1 … 9 at which both laws are fitted.
using FitPoints = std::array<double, kNPoints>;

// Unweighted least squares of y = p·x: p = Σxy / Σx².
double
FitProportional(const FitPoints& x, const FitPoints& y)
{
  double sxy = 0;
  double sxx = 0;
  for (int i = 0; i < kNPoints; ++i) {
    sxy += x[i] * y[i];
    sxx += x[i] * x[i];
  }
  return sxy / sxx;
}

// Residuals √(a + b·x_i) − y_i of the spread law and their derivatives, for
// Eigen's Levenberg–Marquardt (MINPACK's lmder).
struct SpreadLaw : Eigen::DenseFunctor<double> {
  SpreadLaw(const FitPoints& x, const FitPoints& y) : Eigen::DenseFunctor<double>(2, kNPoints), fX(x), fY(y) {}

  int operator()(const InputType& p, ValueType& residual) const
  {
    for (int i = 0; i < kNPoints; ++i)
      residual[i] = std::sqrt(p[0] + p[1] * fX[i]) - fY[i];
    return 0;
  }

  int df(const InputType& p, JacobianType& jacobian) const
  {
    for (int i = 0; i < kNPoints; ++i) {
      const double halfInverse = 0.5 / std::sqrt(p[0] + p[1] * fX[i]);
      jacobian(i, 0) = halfInverse;
      jacobian(i, 1) = halfInverse * fX[i];
    }
    return 0;
  }

  const FitPoints& fX;
  const FitPoints& fY;
};

// The straight-line least-squares fit y² = offset + slope·x, and the mean y².
struct SquaredLine {
  double fOffset;
  double fSlope;
  double fMeanSquare;
};

SquaredLine
FitSquaredLine(const FitPoints& x, const FitPoints& y)
{
  double sx = 0;
  double sxx = 0;
  double sy2 = 0;
  double sxy2 = 0;
  for (int i = 0; i < kNPoints; ++i) {
    const double y2 = y[i] * y[i];
    sx += x[i];
    sxx += x[i] * x[i];
    sy2 += y2;
    sxy2 += x[i] * y2;
  }
  const double slope = (kNPoints * sxy2 - sx * sy2) / (kNPoints * sxx - sx * sx);
  return {(sy2 - slope * sx) / kNPoints, slope, sy2 / kNPoints};
}

// Whether √(a + b·x) is defined, and differentiable, at every point.
bool
SpreadLawDefined(const FitPoints& x, const double a, const double b)
{
  for (int i = 0; i < kNPoints; ++i)
    if (!(a + b * x[i] > 0))
      return false;
  return true;
}

// The offset the iteration starts from. Squared spreads that grow faster
// than linearly (a narrow one-muon core under a wide tail) pull the line
// below zero at the first points, where the law is undefined. With every
// spread positive the least-squares minimum lies where the law is defined
// (√ rises infinitely steeply from 0), so the line's offset is lifted until
// the law holds at every point, with the mean y² as margin. NaN where even
// that does not help (no spread, or not a number).
double
StartOffset(const FitPoints& x, const SquaredLine& line)
{
  if (SpreadLawDefined(x, line.fOffset, line.fSlope))
    return line.fOffset;
  double lowest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kNPoints; ++i)
    lowest = std::min(lowest, line.fOffset + line.fSlope * x[i]);
  const double lifted = line.fOffset - lowest + line.fMeanSquare;
  return SpreadLawDefined(x, lifted, line.fSlope) ? lifted : std::numeric_limits<double>::quiet_NaN();
}

// Eigen's Levenberg–Marquardt from (a, b), until the parameters stop changing
// at double precision.
Eigen::VectorXd
MinimiseSpreadLaw(const FitPoints& x, const FitPoints& y, const double a, const double b)
{
  SpreadLaw law(x, y);
  Eigen::LevenbergMarquardt<SpreadLaw> solver(law);
  solver.setXtol(std::numeric_limits<double>::epsilon());
  solver.setFtol(std::numeric_limits<double>::epsilon());
  solver.setGtol(0);
  solver.setMaxfev(2000);
  Eigen::VectorXd p(2);
  p << a, b;
  solver.minimize(p);
  return p;
}

// MINPACK stops once the sum of squares no longer drops by a relative
// epsilon, which leaves the last digits of the parameters open. This
// finishes with Newton's method on the gradient of ½Σr², whose Hessian
// JᵀJ + Σ r·∇²r keeps the residual term that Gauss–Newton drops (spreads off
// the law leave large residuals, where Gauss–Newton only creeps): its steps
// shrink quadratically, so they are taken until a step no longer shrinks
// (rounding).
void
PolishSpreadLaw(const FitPoints& x, const FitPoints& y, Eigen::VectorXd& p)
{
  double lastStep = std::numeric_limits<double>::infinity();
  for (int iteration = 0; iteration < 100; ++iteration) {
    Eigen::Vector2d gradient = Eigen::Vector2d::Zero();
    Eigen::Matrix2d hessian = Eigen::Matrix2d::Zero();
    for (int i = 0; i < kNPoints; ++i) {
      const double root = std::sqrt(p[0] + p[1] * x[i]);
      const double residual = root - y[i];
      const Eigen::Vector2d dr(0.5 / root, 0.5 / root * x[i]);
      // ∇²r = −(1, x)ᵀ(1, x)/(4 root³)
      const double curvature = -residual / (4 * root * root * root);
      const Eigen::Vector2d u(1, x[i]);
      gradient += residual * dr;
      hessian += dr * dr.transpose() + curvature * (u * u.transpose());
    }
    const Eigen::Vector2d step = hessian.colPivHouseholderQr().solve(-gradient);
    const double size = step.lpNorm<Eigen::Infinity>();
    const Eigen::Vector2d next = p + step;
    if (!(size < lastStep) || !SpreadLawDefined(x, next[0], next[1]))
      break;
    lastStep = size;
    p = next;
  }
}

// Unweighted least squares of y = √(a + b·x). The law's derivatives do not
// exist at a = b = 0, so the iteration starts from the straight-line fit of
// y² against x, which is the exact answer when the points lie on the law;
// that line is the answer where no iteration can start or it ends off the
// finite numbers.
std::array<double, 2>
FitSpread(const FitPoints& x, const FitPoints& y)
{
  const SquaredLine line = FitSquaredLine(x, y);
  const std::array<double, 2> start{line.fOffset, line.fSlope};
  const double startOffset = StartOffset(x, line);
  if (std::isnan(startOffset))
    return start;
  Eigen::VectorXd p = MinimiseSpreadLaw(x, y, startOffset, line.fSlope);
  PolishSpreadLaw(x, y, p);
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
    return start;
  return {p[0], p[1]};
}

// c[i] = Σ_{j ≤ i} r[j]·h[i−j]: the convolution kept to the histogram range.
// The loops run j outside and i inside, so that each c[i] still takes its
// terms in increasing j (the same sum to the last bit as the plain double
// loop) while the inner loop is a contiguous c += r[j]·h that vectorises and
// carries no dependency from one addition to the next.
void
ConvolveTruncated(const std::vector<double>& r, const std::vector<double>& h, std::vector<double>& c)
{
  const std::size_t n = h.size();
  std::fill(c.begin(), c.end(), 0.);
  for (std::size_t j = 0; j < n; ++j) {
    const double rj = r[j];
    double* const out = c.data() + j;
    const double* const in = h.data();
    for (std::size_t k = 0; k < n - j; ++k)
      out[k] += rj * in[k];
  }
}

[[noreturn]] void
ThrowBadHistogram(const std::string& name, const std::string& fileName, const std::string& why)
{
  throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + fileName + " " + why);
}

// The single-muon contents of bins 1 … n, with empty bins refilled from the
// normal density of the histogram's own mean and RMS (taken before the
// refill), so that the convolutions never meet a hole in the tail.
std::vector<double>
RefilledContents(const rootio::Hist1D& histogram, const std::string& name, const std::string& fileName)
{
  const int nBins = histogram.GetNbinsX();
  // One bin holds no shape: its density, quantiles and spread are degenerate.
  if (nBins < 2)
    ThrowBadHistogram(name, fileName, "has fewer than 2 bins");
  const double mean = histogram.GetMean();
  const double rms = histogram.GetRMS();
  const double width = histogram.GetBinWidth(1);
  if (!(width > 0))
    ThrowBadHistogram(name, fileName, "has no positive bin width");
  const double firstCentre = histogram.GetXaxis()->GetXmin() + 0.5 * width;
  std::vector<double> contents(nBins);
  for (int i = 1; i <= nBins; ++i) {
    // The densities put bin i at the i-th point of bin 1's grid; unequal bins
    // would be read at the wrong signals. Edges rounded to single precision
    // (TH1F-style variable axes) stray by far less than the margin.
    if (!(std::abs(histogram.GetBinCenter(i) - (firstCentre + (i - 1) * width)) <= 0.01 * width))
      ThrowBadHistogram(name, fileName, "has unequal bins (bin " + std::to_string(i) + ")");
    double content = histogram.GetBinContent(i);
    if (!std::isfinite(content))
      ThrowBadHistogram(name, fileName, "has content " + std::to_string(content) + " in bin " + std::to_string(i));
    if (content == 0) {
      if (!(rms > 0) || !std::isfinite(rms) || !std::isfinite(mean))
        ThrowBadHistogram(name, fileName, "has empty bins but no positive RMS to refill them from");
      const double z = (histogram.GetBinCenter(i) - mean) / rms;
      content = std::exp(-z * z / 2) / (kSqrtTwoPi * rms);
    }
    contents[i - 1] = content;
  }
  return contents;
}

// Contents whose convolutions leave the double range (or sum to nothing)
// give densities that are not numbers; the queries would answer with them.
void
RequireFinite(const SkelmarTable::TableItem& item, const std::string& name, const std::string& fileName)
{
  bool finite = std::isfinite(item.parMean) && std::isfinite(item.parSigma[0]) && std::isfinite(item.parSigma[1]);
  for (int k = 0; k < kNPoints && finite; ++k) {
    const tls::TabulatedPDF& density = item.tpf[k];
    finite = std::isfinite(item.mean[k]) && std::isfinite(item.moment1[k]) && std::isfinite(item.moment2[k]);
    for (unsigned int i = 0; i < density.Size() && finite; ++i)
      finite = std::isfinite(density.GetY(i)) && std::isfinite(density.GetYSum(i));
  }
  if (!finite)
    ThrowBadHistogram(name, fileName,
                      "gives signal densities that are not finite numbers (contents too large or too small for the "
                      "convolutions of up to 9 muons)");
}

void
FillDensity(tls::TabulatedPDF& density, const double xmin, const double xstep, const std::vector<double>& values)
{
  density.SetScale(xmin, xstep);
  for (const double y : values)
    density.PushBack(y);
  density.Normalise();
}

void
BuildItem(SkelmarTable::TableItem& item, const rootio::Hist1D& histogram, const std::string& name,
          const std::string& fileName)
{
  const std::vector<double> h = RefilledContents(histogram, name, fileName);
  const double width = histogram.GetBinWidth(1);
  const double xmin = histogram.GetXaxis()->GetXmin() + 0.5 * width;

  FillDensity(item.tpf[0], xmin, width, h);
  item.mean[0] = item.tpf[0].Moment(1, -kHuge, kHuge);

  // The unnormalised convolution is carried on, not the normalised table.
  std::vector<double> r = h;
  std::vector<double> c(h.size());
  for (int k = 1; k < kNPoints; ++k) {
    ConvolveTruncated(r, h, c);
    FillDensity(item.tpf[k], xmin, width, c);
    item.mean[k] = item.tpf[k].Median();
    r.swap(c);
  }

  FitPoints muons;
  FitPoints means;
  FitPoints spreads;
  for (int k = 0; k < kNPoints; ++k) {
    const tls::TabulatedPDF& density = item.tpf[k];
    muons[k] = k + 1;
    means[k] = density.Moment(1, -kHuge, kHuge);
    spreads[k] = std::sqrt(density.Variance(density.Quantile(0.05), density.Quantile(0.95)));
  }
  item.parMean = FitProportional(muons, means);
  item.parSigma = FitSpread(muons, spreads);

  for (int k = 0; k < kNPoints; ++k) {
    item.moment1[k] = item.tpf[k].Moment(1, -kHuge, kHuge);
    item.moment2[k] = item.tpf[k].Moment(2, -kHuge, kHuge);
  }
  item.hasMoments = true;
  RequireFinite(item, name, fileName);
}

void
RequireTabulated(const int nmu)
{
  if (nmu < 1 || nmu > SkelmarTable::kTableLimit)
    throw utl::NonExistentComponentException("SkelmarTable: no tabulated density for " + std::to_string(nmu) +
                                             " muons (1 to 9)");
}

}  // namespace

double
SkelmarTable::TableItem::GetFittedSigma(const double nmu) const
{
  return std::sqrt(parSigma[0] + nmu * parSigma[1]);
}

SkelmarTable::SkelmarTable(const std::string& fileName)
{
  OpenFile(fileName);
}

void
SkelmarTable::OpenFile(const std::string& fileName)
{
  const std::unique_ptr<rootio::File> file =
      tls::OpenModelFile<utl::NoDataForModelException>(fileName, "ERROR: could not open file " + fileName);

  std::ostream& out = utl::LibraryOutput();
  out << "SkelmarTankResponse convolving";
  for (int degrees = kThetaMinDeg; degrees <= kThetaMaxDeg; degrees += kThetaStepDeg) {
    out << '.' << std::flush;
    fTable.emplace_back();
    TableItem& item = fTable.back();
    item.theta = degrees * utl::degree;

    const std::string name = "p" + std::to_string(degrees) + "_1";
    const std::unique_ptr<rootio::Hist1D> histogram =
        tls::RequireModelHistogram<rootio::Hist1D, utl::NoDataForModelException>(
            *file, name, "ERROR: Histogram " + name + " in " + fileName + " cannot be read",
            "ERROR: Histogram " + name + " not found in " + fileName + "\n");
    BuildItem(item, *histogram, name, fileName);
  }
  out << std::endl;
}

void
SkelmarTable::RequireItems() const
{
  if (fTable.empty())
    throw utl::NoDataForModelException("SkelmarTable: no zenith angle tabulated (no data file read)");
}

SkelmarTable::InternalTable::const_iterator
SkelmarTable::UpperLimit(const double theta) const
{
  return std::upper_bound(fTable.begin(), fTable.end(), theta,
                          [](const double value, const TableItem& item) { return value < item.theta; });
}

// The zenith lookup shared by all queries: the end item alone outside the
// table, else a + t·(b − a) between the neighbours.
template <class ItemAnswer>
double
SkelmarTable::Interpolate(const double theta, ItemAnswer answer) const
{
  RequireItems();
  const TableItem& first = fTable.front();
  const TableItem& last = fTable.back();
  if (std::isnan(theta))
    return theta;  // no neighbours to search for
  if (theta <= first.theta)
    return answer(first);
  if (theta >= last.theta)
    return answer(last);
  const auto upper = UpperLimit(theta);
  const auto lower = upper - 1;
  const double t = (theta - lower->theta) / (upper->theta - lower->theta);
  const double a = answer(*lower);
  const double b = answer(*upper);
  return a + t * (b - a);
}

double
SkelmarTable::PDF(const double signal, const double theta, const int nmu) const
{
  RequireTabulated(nmu);
  RequireItems();
  const int i = nmu - 1;
  const TableItem& first = fTable.front();
  const TableItem& last = fTable.back();
  if (std::isnan(theta))
    return theta;
  if (theta <= first.theta)
    return first.tpf[i].Density(signal);
  if (theta >= last.theta)
    return last.tpf[i].Density(signal);
  const auto upper = UpperLimit(theta);
  const auto lower = upper - 1;
  const double t = (theta - lower->theta) / (upper->theta - lower->theta);
  // Each neighbour is read at the same offset from its own reference
  // location, so that the peak moves with the angle instead of smearing.
  const double m = lower->mean[i] + t * (upper->mean[i] - lower->mean[i]);
  const double d = signal - m;
  const double p0 = lower->tpf[i].Density(lower->mean[i] + d);
  const double p1 = upper->tpf[i].Density(upper->mean[i] + d);
  return p0 + t * (p1 - p0);
}

double
SkelmarTable::CDF(const double signalmin, const double theta, const int nmu) const
{
  RequireTabulated(nmu);
  return Interpolate(theta, [&](const TableItem& item) { return 1 - item.GetTPF(nmu).Integral(signalmin, kHuge); });
}

double
SkelmarTable::Moment(const double theta, const int nmu, const int order) const
{
  RequireTabulated(nmu);
  return Interpolate(theta, [&](const TableItem& item) {
    if (item.hasMoments && order == 1)
      return item.moment1[nmu - 1];
    if (item.hasMoments && order == 2)
      return item.moment2[nmu - 1];
    return item.GetTPF(nmu).Moment(order, -kHuge, kHuge);
  });
}

double
SkelmarTable::GetFittedMean(const double theta, const double nmu) const
{
  return Interpolate(theta, [&](const TableItem& item) { return item.GetFittedMean(nmu); });
}

double
SkelmarTable::GetFittedSigma(const double theta, const double nmu) const
{
  return Interpolate(theta, [&](const TableItem& item) { return item.GetFittedSigma(nmu); });
}

}  // namespace SkelmarTankResponseNS
