// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_UNITS_H
#define UTL_UNITS_H

// The framework's unit system: meter = eV = ns = rad = 1. A quantity is a
// number times its unit (5*km); dividing by a unit reads it back (x/deg).

namespace utl {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPiOver2 = kPi / 2;

constexpr double meter = 1;
constexpr double m = meter;
constexpr double centimeter = 0.01 * meter;
constexpr double cm = centimeter;
constexpr double millimeter = 0.001 * meter;
constexpr double mm = millimeter;
constexpr double kilometer = 1000 * meter;
constexpr double km = kilometer;
constexpr double m2 = meter * meter;
constexpr double cm2 = centimeter * centimeter;
constexpr double km2 = kilometer * kilometer;
constexpr double m3 = meter * meter * meter;

constexpr double electronvolt = 1;
constexpr double eV = electronvolt;
constexpr double keV = 1e3 * eV;
constexpr double MeV = 1e6 * eV;
constexpr double GeV = 1e9 * eV;
constexpr double TeV = 1e12 * eV;
constexpr double PeV = 1e15 * eV;
constexpr double EeV = 1e18 * eV;

constexpr double nanosecond = 1;
constexpr double ns = nanosecond;
constexpr double microsecond = 1e3 * ns;
constexpr double millisecond = 1e6 * ns;
constexpr double second = 1e9 * ns;
constexpr double s = second;

constexpr double radian = 1;
constexpr double rad = radian;
constexpr double milliradian = 1e-3 * rad;
constexpr double degree = kPi / 180;
constexpr double deg = degree;

/// A unit as a configuration's "unit" attribute names it.
struct UnitName {
  const char* fName;
  double fValue;
};

/// Every name a "unit" attribute may combine with * / ^ and numbers
/// (unit="1/m^2"), with the value of the constant above that it stands for.
inline constexpr UnitName kUnitNames[] = {
    {"m", m},
    {"meter", meter},
    {"cm", cm},
    {"centimeter", centimeter},
    {"mm", mm},
    {"millimeter", millimeter},
    {"km", km},
    {"kilometer", kilometer},
    {"eV", eV},
    {"keV", keV},
    {"MeV", MeV},
    {"GeV", GeV},
    {"TeV", TeV},
    {"PeV", PeV},
    {"EeV", EeV},
    {"ns", ns},
    {"nanosecond", nanosecond},
    {"us", microsecond},
    {"microsecond", microsecond},
    {"ms", millisecond},
    {"millisecond", millisecond},
    {"s", s},
    {"second", second},
    {"rad", rad},
    {"radian", radian},
    {"mrad", milliradian},
    {"deg", deg},
    {"degree", degree},
};

}  // namespace utl

#endif
