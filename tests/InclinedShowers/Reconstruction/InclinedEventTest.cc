/*
 * Checks which events the validation lets through and that a refusal says what is wrong. One good
 * event serves as the base; each case spoils a fresh copy of it, so no case sees another's damage,
 * and the exception's text must contain the expected words.
 */
#include <InclinedShowers/Reconstruction/InclinedEvent.h>

#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Station 1 is silent and its signal is NaN on purpose: the signal of a station that did not
// trigger must not matter.
tls::InclinedEvent
GoodEvent()
{
  tls::InclinedEvent event;
  event.fTheta = 70 * utl::degree;
  event.fStations = {{0, 0, 5, true}, {1500, 0, NAN, false}};
  return event;
}

TEST(InclinedEvent, AcceptsAnySignalOfASilentStation)
{
  EXPECT_NO_THROW(GoodEvent().Validate());
}

TEST(InclinedEvent, RejectsValuesNoFitCanTakeAndNamesThem)
{
  struct Case {
    const char* fExpected;
    std::function<void(tls::InclinedEvent&)> fBreak;
  };
  const Case cases[] = {
      {"zenith", [](tls::InclinedEvent& e) { e.fTheta = 90 * utl::degree; }},
      {"zenith", [](tls::InclinedEvent& e) { e.fTheta = -0.1; }},
      {"zenith", [](tls::InclinedEvent& e) { e.fTheta = NAN; }},
      {"azimuth", [](tls::InclinedEvent& e) { e.fPhi = INFINITY; }},
      {"core",
       [](tls::InclinedEvent& e) {
         // One finite coordinate beside a NaN is refused: a core needs both.
         e.fCoreX = 1;
         e.fCoreY = NAN;
       }},
      {"core", [](tls::InclinedEvent& e) { e.fCoreX = e.fCoreY = INFINITY; }},
      {"true core",
       [](tls::InclinedEvent& e) {
         e.fCoreTrueX = NAN;
         e.fCoreTrueY = 2;
       }},
      {"station 1: a saturated station must be triggered",
       [](tls::InclinedEvent& e) {
         // The saturated flag makes the contradiction, as this station is already silent in the
         // good event.
         e.fStations[1].fTriggered = false;
         e.fStations[1].fSaturated = true;
       }},
      {"threshold", [](tls::InclinedEvent& e) { e.fThreshold = 0; }},
      {"threshold", [](tls::InclinedEvent& e) { e.fThreshold = INFINITY; }},
      {"station 1: position", [](tls::InclinedEvent& e) { e.fStations[1].fX = NAN; }},
      {"station 0: signal", [](tls::InclinedEvent& e) { e.fStations[0].fSignal = -1; }},
      {"station 0: signal", [](tls::InclinedEvent& e) { e.fStations[0].fSignal = INFINITY; }},
  };
  for (const Case& c : cases) {
    tls::InclinedEvent event = GoodEvent();
    c.fBreak(event);
    try {
      event.Validate();
      // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.fExpected << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fExpected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
