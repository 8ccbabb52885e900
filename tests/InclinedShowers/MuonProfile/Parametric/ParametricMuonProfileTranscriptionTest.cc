// SPDX-License-Identifier: BSD-3-Clause
// The parametric muon profile against its plain transcription
// (tests/reference/InclinedShowers/MuonProfile/Parametric/
// PlainParametricMuonProfile.h): every term formed on its own and summed in
// index order, with the per-shower tables rebuilt by the same cache rule. Both
// run with the same mathematics library, so the results must agree to the
// last bit, on random tables of every size (including empty dimensions) and
// on showers and stations at the edges: zeniths at and just beyond the
// range, stations at and beyond the radius, repeated and nudged showers.

#include <tls/MuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <reference/InclinedShowers/MuonProfile/Parametric/PlainParametricMuonProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using plain::BPsi;
using plain::PsiPerp;
using plain::RPerp;
using Table = plain::ParametricTable;
using Transcription = plain::ParametricMuonProfile;

std::string
Exact(const double value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

bool
SameBits(const double a, const double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
}

// A random configuration and its transcription from the same numbers.
std::string
RandomConfiguration(std::mt19937_64& random, Transcription& reference)
{
  std::uniform_real_distribution<double> uniform(0, 1);
  reference.fThetaMin = (40 + 25 * uniform(random)) * utl::degree;
  reference.fThetaMax = reference.fThetaMin + (10 + 25 * uniform(random)) * utl::degree;
  const double radius = 200 + 4000 * uniform(random);
  reference.fSqrtRadius = std::sqrt(radius);
  reference.fC.assign(1 + random() % 6, 0);
  for (std::size_t i = 0; i < reference.fC.size(); ++i)
    reference.fC[i] = i == 0 ? 30 + 20 * uniform(random) : 4 * (uniform(random) - 0.5);
  reference.fN = {6 + uniform(random), 0.8 + 0.2 * uniform(random), uniform(random) - 0.5};

  std::string xml = "<ParametricMuonProfile><thetaRange>" + Exact(reference.fThetaMin) + " " +
                    Exact(reference.fThetaMax) + "</thetaRange><radiusMax>" + Exact(radius) + "</radiusMax><dModel>";
  for (const double c : reference.fC)
    xml += Exact(c) + " ";
  xml += "</dModel><nMuModel>" + Exact(reference.fN[0]) + " " + Exact(reference.fN[1]) + " " + Exact(reference.fN[2]) +
         "</nMuModel>";

  const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
  for (int t = 0; t < 3; ++t) {
    Table& table = reference.fTable[t];
    const std::size_t extent[6] = {random() % 5, random() % 4, 2, random() % 5, random() % 4, 2};
    std::copy(extent, extent + 6, table.fExtent);
    table.fBias = 0.8 + 0.4 * uniform(random);
    table.fA.assign(extent[0] * extent[1] * 2 * extent[3] * extent[4] * 2, 0);
    std::string data;
    for (std::size_t k = 0; k < extent[0]; ++k)
      for (std::size_t j = 0; j < extent[1]; ++j)
        for (std::size_t v = 0; v < 2; ++v)
          for (std::size_t m = 0; m < extent[3]; ++m)
            for (std::size_t l = 0; l < extent[4]; ++l)
              for (std::size_t u = 0; u < 2; ++u)
                if (!(j == 0 && v == 1) && !(l == 0 && u == 1)) {
                  // Smaller for higher powers of s, which reaches √R.
                  const double value = 0.3 * (uniform(random) - 0.5) * std::pow(0.05, k) + (t == 1 && k == 0 ? 0.5 : 0);
                  table.fA[((((k * extent[1] + j) * 2 + v) * extent[3] + m) * extent[4] + l) * 2 + u] = value;
                  data += Exact(value) + " ";
                }
    xml += std::string("<") + names[t] + "><biasCorrectionFactor>" + Exact(table.fBias) +
           "</biasCorrectionFactor><matrixExtension>";
    for (const std::size_t e : extent)
      xml += std::to_string(e) + " ";
    xml += "</matrixExtension><data>" + data + "</data></" + names[t] + ">";
  }
  return xml + "</ParametricMuonProfile>";
}

TEST(ParametricMuonProfileTranscription, AgreesToTheBitOnRandomTablesShowersAndStations)
{
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> uniform(0, 1);
  int disagreements = 0;
  for (int configuration = 0; configuration < 40; ++configuration) {
    Transcription reference;
    const std::string xml = RandomConfiguration(random, reference);
    tls::MuonProfile model(utl::Reader::FromString(xml).GetTopBranch());
    const double radius = reference.fSqrtRadius * reference.fSqrtRadius;

    double theta = 0, phi = 0, energy = 0;
    for (int query = 0; query < 150; ++query) {
      switch (query == 0 ? 0 : random() % 8) {
        case 0:
        case 1: {  // a new shower, often at or just beyond an edge of the zenith range
          const double edges[5] = {reference.fThetaMin, reference.fThetaMax, std::nextafter(reference.fThetaMin, 0.),
                                   std::nextafter(reference.fThetaMax, 2.), (30 + 62 * uniform(random)) * utl::degree};
          theta = edges[random() % 5 < 2 ? random() % 4 : 4];
          phi = 4 * utl::kPiOver2 * (2 * uniform(random) - 1);
          energy = std::pow(10, 18 + 2 * uniform(random));
          break;
        }
        case 2:
          energy = std::nextafter(energy, 1e30);
          break;
        case 3:
          phi = std::nextafter(phi, 10.);
          break;
        case 4:
          theta *= 1 + 1e-3 * (uniform(random) - 0.5);
          break;
        default:  // the same shower
          break;
      }
      // Stations out to three times the radius, some at the core, some on the radius.
      const double r = 3 * radius * uniform(random) * uniform(random);
      const double angle = 4 * utl::kPiOver2 * uniform(random);
      double x = r * std::cos(angle), y = r * std::sin(angle);
      if (random() % 16 == 0)
        x = y = 0;
      else if (random() % 8 == 0) {
        x = -radius * std::sin(phi);
        y = radius * std::cos(phi);
      }

      const double got[3] = {model.NMuon(x, y, theta, phi, energy), model.ThetaMuon(x, y, theta, phi, energy),
                             model.EnergyMuon(x, y, theta, phi, energy)};
      for (int t = 0; t < 3; ++t) {
        const double expected = reference.Evaluate(t, x, y, theta, phi, energy);
        if (!SameBits(got[t], expected) && ++disagreements <= 10)
          ADD_FAILURE() << "configuration " << configuration << ", query " << query << ", profile " << t << ": theta "
                        << Exact(theta) << ", phi " << Exact(phi) << ", E " << Exact(energy) << ", station ("
                        << Exact(x) << ", " << Exact(y) << "): model " << Exact(got[t]) << ", transcription "
                        << Exact(expected);
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
}

TEST(ParametricMuonProfileTranscription, GeometryAgreesToTheBit)
{
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    const double theta = 2 * uniform(random), phi = 7 * uniform(random);
    const double x = 5000 * uniform(random), y = 5000 * uniform(random);
    ASSERT_TRUE(SameBits(tls::rPerpendicular(x, y, theta, phi), RPerp(x, y, theta, phi))) << i;
    ASSERT_TRUE(SameBits(tls::PsiPerpendicular(x, y, theta, phi), PsiPerp(x, y, theta, phi))) << i;
    ASSERT_TRUE(SameBits(tls::GetBpsi(theta, phi), BPsi(theta, phi))) << i;
  }
}

}  // namespace
