// SPDX-License-Identifier: BSD-3-Clause
// Modules that include the former tls/ paths of the headers that moved beside
// their sources keep compiling for one release, and get the same classes.

#include <tls/EMComponentZor.h>
#include <tls/SimpleEMComponent.h>
#include <tls/TabulatedPDF.h>
#include <tls/ZeroEMComponent.h>

#include <utl/Reader.h>

#include <gtest/gtest.h>

#include <type_traits>

// The moved headers must have been reached, not stopped by a guard the
// forwarding header shares with them.
#ifndef INCLINEDSHOWERS_EMCOMPONENT_EMCOMPONENTZOR_H
#error tls/EMComponentZor.h does not forward
#endif
#ifndef INCLINEDSHOWERS_EMCOMPONENT_SIMPLEEMCOMPONENT_H
#error tls/SimpleEMComponent.h does not forward
#endif
#ifndef INCLINEDSHOWERS_EMCOMPONENT_ZEROEMCOMPONENT_H
#error tls/ZeroEMComponent.h does not forward
#endif
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULATEDPDF_H
#error tls/TabulatedPDF.h does not forward
#endif

namespace {

static_assert(std::is_base_of_v<tls::VEMComponent, tls::EMComponentZor>);
static_assert(std::is_base_of_v<tls::VEMComponent, tls::SimpleEMComponent>);
static_assert(std::is_base_of_v<tls::VEMComponent, tls::ZeroEMComponent>);

TEST(ForwardingHeaders, FormerPathsBuildWorkingModels)
{
  tls::ZeroEMComponent zero(utl::Reader::FromString("<ZeroEMComponent/>").GetTopBranch());
  EXPECT_EQ(zero.SignalRatio(0, 1000, 0, 1.2, 0), 0.0);

  const tls::TabulatedPDF table(0, 1, {1, 1});
  EXPECT_EQ(table.Size(), 2u);
}

}  // namespace
