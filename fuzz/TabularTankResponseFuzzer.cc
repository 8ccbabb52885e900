// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the data file of the tabular tank response model: any
// bytes as the data file of a small fixed configuration (NMuons 3,
// PDFSmoothing 1), the model built and evaluated on its grid. The model's
// documented configuration errors (utl::InvalidConfigurationException,
// utl::XMLParseException, boost::bad_lexical_cast) are the expected answers
// to a bad file; a crash, sanitizer report, leak, timeout, another exception,
// or from an accepted file a probability outside [0, 1] or a density, mean or
// spread that is not finite, is a bug.

#include "FuzzSupport.h"

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/XMLParseException.h>

#include <omp.h>
#include <unistd.h>
#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace TabularTankResponseNS {

// The private constructor, as the unit tests reach it, so that each input
// builds its own model instead of the process-wide one.
struct TankResponseAccess {
  struct Deleter {
    void operator()(const TankResponse* model) const { delete model; }
  };

  static void Build(const utl::Branch& branch, const std::size_t nMuons)
  {
    const std::unique_ptr<const TankResponse, Deleter> model(new TankResponse(branch));
    const double theta[] = {model->GetThetaMin(), 0.5 * (model->GetThetaMin() + model->GetThetaMax()),
                            model->GetThetaMax()};
    const double r[] = {model->GetRadiusMin(), std::sqrt(model->GetRadiusMin() * model->GetRadiusMax()),
                        model->GetRadiusMax()};
    for (const double t : theta)
      for (const double d : r)
        for (std::size_t n = 0; n <= nMuons + 1; ++n) {
          const double mean = model->Mean(t, d, n);
          for (const double s : {0., 0.5 * mean, mean, 2 * mean + 1}) {
            const double p = model->CDF(s, t, d, n);
            if (!(p >= -1e-12 && p <= 1 + 1e-12)) {
              std::fprintf(stderr, "CDF(%g, %g, %g, %zu) = %g\n", s, t, d, n, p);
              std::abort();
            }
            const double density = model->PDF(s, t, d, n);
            if (!std::isfinite(density) || !std::isfinite(mean) || !std::isfinite(model->StDev(t, d, n))) {
              std::fprintf(stderr, "PDF(%g, %g, %g, %zu) = %g, mean %g\n", s, t, d, n, density, mean);
              std::abort();
            }
          }
        }
  }
};

}  // namespace TabularTankResponseNS

namespace {

std::string gDataFile;
std::string gConfiguration;
constexpr std::size_t kNMuons = 3;

}  // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
  gDataFile = orvane::fuzz::ScratchFolder("tabular") + "/data.xml";
  gConfiguration = "<TabularTankResponse><NMuons> " + std::to_string(kNMuons) + " </NMuons><DataFile>" + gDataFile +
                   "</DataFile><PDFSmoothing> 1 </PDFSmoothing></TabularTankResponse>";
  // The model's progress dots and warnings would drown the fuzzer's output.
  if (!std::freopen("/dev/null", "w", stdout))
    std::abort();
  static std::ostream discard(nullptr);
  utl::ErrorLogger::GetInstance().SetStream(&discard);
  omp_set_num_threads(1);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  orvane::fuzz::WriteInput(gDataFile, data, size);
  try {
    const utl::Branch branch = utl::Reader::FromString(gConfiguration).GetTopBranch();
    TabularTankResponseNS::TankResponseAccess::Build(branch, kNMuons);
  } catch (const utl::InvalidConfigurationException&) {
  } catch (const utl::XMLParseException&) {
  } catch (const boost::bad_lexical_cast&) {
  }
  return 0;
}
