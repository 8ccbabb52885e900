// SPDX-License-Identifier: BSD-3-Clause
// What a reconstruction module does with the library: build a tank response
// model from its configuration element once, then ask it, for each station,
// how likely the measured signal is given the expected muon number.
//
// Usage: module-example CONFIG.xml   (e.g. examples/SimpleTankResponse.xml)

#include <OrvaneTools.h>

#include <cstdio>
#include <exception>

int
main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: module-example CONFIG.xml\n");
    return 2;
  }
  try {
    const utl::Branch element = utl::Reader(argv[1], utl::Reader::eNONE).GetTopBranch();
    const tls::VTankResponse& model = tls::TankResponseFactory::GetInstance().GetTankResponse(element);

    const double theta = 70 * utl::degree;
    const double r = 1000 * utl::m;
    const double expectedMuons = 4.5;
    const double measuredSignal = 6.2;  // VEM
    double mean = 0, stDev = 0;
    model.PoissonConvolvedMeanAndStDev(mean, stDev, theta, r, expectedMuons);
    std::printf("likelihood %.6g /VEM, P(S > %.1f VEM) = %.6g, folded mean %.6g VEM, spread %.6g VEM\n",
                model.PoissonConvolvedPDF(measuredSignal, theta, r, expectedMuons), measuredSignal,
                model.PoissonConvolvedCDF(measuredSignal, theta, r, expectedMuons, true), mean, stDev);
  } catch (const utl::OrvaneException& error) {
    // What went wrong first; the exception's fixed description only says its kind.
    std::fprintf(stderr, "module-example: %s (%s)\n", error.what(), error.GetExceptionName().c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "module-example: %s\n", error.what());
    return 1;
  }
  return 0;
}
