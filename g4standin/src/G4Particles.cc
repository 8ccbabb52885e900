// SPDX-License-Identifier: BSD-3-Clause
#include "G4BaryonConstructor.hh"
#include "G4Gamma.hh"
#include "G4LeptonConstructor.hh"
#include "G4MesonConstructor.hh"
#include "G4OpticalPhoton.hh"
#include "G4ParticleDefinition.hh"
#include "G4ParticleTable.hh"
#include "G4ProcessManager.hh"
#include "G4SystemOfUnits.hh"

#include <memory>
#include <stdexcept>

// Defines particles and registers them in one table, keyed by name, that is shared by the whole
// process. The lepton, meson and baryon constructors pass constant data rows to Define, which
// converts them to internal units and creates a G4ParticleDefinition for each name not yet taken.
// Gamma and the optical photon are instead singletons that enter the table when first requested.
// The first definition of a name stays: Define skips a taken name, while the two singletons throw.
G4ParticleDefinition::G4ParticleDefinition(const G4String& aName, const G4double mass, const G4double width,
                                           const G4double charge, const G4String& pType, const G4int encoding,
                                           const G4bool stable, const G4double lifeTime, const G4bool shortlived) :
  theParticleName(aName),
  thePDGMass(mass),
  thePDGWidth(width),
  thePDGCharge(charge),
  theParticleType(pType),
  thePDGEncoding(encoding),
  thePDGStable(stable),
  thePDGLifeTime(lifeTime),
  isShortLived(shortlived)
{}

// Defined where G4ProcessManager.hh is included, so that the owned manager is destroyed with its
// complete type known.
G4ParticleDefinition::~G4ParticleDefinition() = default;

void
G4ParticleDefinition::SetProcessManager(G4ProcessManager* const aProcessManager)
{
  // Takes ownership of the new manager and lets go of the previous one, so pointers to the old
  // manager must not be used afterwards. Callers must not delete what they pass in.
  theProcessManager.reset(aProcessManager);
}

// The iterator is built on the dictionary, so fDictionary has to be initialised first. That order
// follows the member declarations in the class, not this list.
G4ParticleTable::G4ParticleTable() : fDictionary(new G4PTblDictionary), fIterator(new G4PTblDicIterator(*fDictionary))
{}

G4ParticleTable*
G4ParticleTable::GetParticleTable()
{
  // Never deleted: particles outlive every static object that may use them.
  static G4ParticleTable* const instance = new G4ParticleTable;
  return instance;
}

G4ParticleDefinition*
G4ParticleTable::FindParticle(const G4String& particleName)
{
  // Uses find rather than the index operator, which would add a null entry for an unknown name.
  // The match is exact, including case and charge sign.
  const auto it = fDictionary->find(particleName);
  return it == fDictionary->end() ? nullptr : it->second;
}

G4bool
G4ParticleTable::contains(const G4ParticleDefinition* const particle) const
{
  // Compares the pointer as well as the name: another definition that merely shares the name of a
  // registered particle is not contained. The argument is dereferenced, so it must not be null.
  const auto it = fDictionary->find(particle->GetParticleName());
  return it != fDictionary->end() && it->second == particle;
}

G4ParticleDefinition*
G4ParticleTable::Insert(G4ParticleDefinition* const particle)
{
  // emplace leaves an existing entry untouched and reports false, so a duplicate name yields null
  // just as a null argument does. In that case the table has not taken the particle, and it
  // remains the caller's.
  if (!particle || !fDictionary->emplace(particle->GetParticleName(), particle).second)
    return nullptr;
  return particle;
}

namespace {

// One row of the tables below, in the units noted per field. Define applies those units, so rows
// hold bare numbers.
struct ParticleData {
  const char* fName;
  // Negative for the antiparticle of a pair, as in 211 for pi+ and -211 for pi-.
  G4int fEncoding;
  G4double fMass;    // MeV
  G4double fCharge;  // positron charges
  const char* fType;
  // Only a negative value means stable. Zero is a real value: kaon0 has 0 and becomes an unstable
  // particle with a mean life of zero.
  G4double fLifeTime;  // ns; negative: stable
};

// Long-lived leptons, mesons and baryons with their PDG codes, masses and
// mean lives (Review of Particle Physics values, rounded).
const ParticleData kLeptons[] = {
    {"e-", 11, 0.51099895, -1, "lepton", -1},
    {"e+", -11, 0.51099895, 1, "lepton", -1},
    {"mu-", 13, 105.6583755, -1, "lepton", 2196.9811},
    {"mu+", -13, 105.6583755, 1, "lepton", 2196.9811},
    {"tau-", 15, 1776.86, -1, "lepton", 290.3e-6},
    {"tau+", -15, 1776.86, 1, "lepton", 290.3e-6},
    {"nu_e", 12, 0, 0, "lepton", -1},
    {"anti_nu_e", -12, 0, 0, "lepton", -1},
    {"nu_mu", 14, 0, 0, "lepton", -1},
    {"anti_nu_mu", -14, 0, 0, "lepton", -1},
    {"nu_tau", 16, 0, 0, "lepton", -1},
    {"anti_nu_tau", -16, 0, 0, "lepton", -1},
};

// Mesons that are their own antiparticle, such as pi0 and J/psi, have a single row; the others
// need one row for each member of the pair.
const ParticleData kMesons[] = {
    {"pi+", 211, 139.57039, 1, "meson", 26.033},       {"pi-", -211, 139.57039, -1, "meson", 26.033},
    {"pi0", 111, 134.9768, 0, "meson", 8.43e-8},       {"eta", 221, 547.862, 0, "meson", 5.0e-10},
    {"eta_prime", 331, 957.78, 0, "meson", 3.3e-12},   {"kaon+", 321, 493.677, 1, "meson", 12.38},
    {"kaon-", -321, 493.677, -1, "meson", 12.38},      {"kaon0", 311, 497.611, 0, "meson", 0},
    {"anti_kaon0", -311, 497.611, 0, "meson", 0},      {"kaon0L", 130, 497.611, 0, "meson", 51.16},
    {"kaon0S", 310, 497.611, 0, "meson", 0.08954},     {"D+", 411, 1869.66, 1, "meson", 1.040e-3},
    {"D-", -411, 1869.66, -1, "meson", 1.040e-3},      {"D0", 421, 1864.84, 0, "meson", 0.410e-3},
    {"anti_D0", -421, 1864.84, 0, "meson", 0.410e-3},  {"Ds+", 431, 1968.35, 1, "meson", 0.504e-3},
    {"Ds-", -431, 1968.35, -1, "meson", 0.504e-3},     {"etac", 441, 2983.9, 0, "meson", 2.1e-14},
    {"J/psi", 443, 3096.900, 0, "meson", 7.1e-12},     {"B+", 521, 5279.34, 1, "meson", 1.638e-3},
    {"B-", -521, 5279.34, -1, "meson", 1.638e-3},      {"B0", 511, 5279.65, 0, "meson", 1.519e-3},
    {"anti_B0", -511, 5279.65, 0, "meson", 1.519e-3},  {"Bs0", 531, 5366.88, 0, "meson", 1.515e-3},
    {"anti_Bs0", -531, 5366.88, 0, "meson", 1.515e-3}, {"Bc+", 541, 6274.47, 1, "meson", 0.510e-3},
    {"Bc-", -541, 6274.47, -1, "meson", 0.510e-3},     {"Upsilon", 553, 9460.30, 0, "meson", 1.2e-11},
};

// The sign in an antibaryon's name is that of the particle, not its own charge: anti_sigma+ has
// charge -1 and anti_sigma- has +1. Long lives are in nanoseconds too, so the neutron's 878.4e9 is
// 878.4 seconds.
const ParticleData kBaryons[] = {
    {"proton", 2212, 938.272088, 1, "baryon", -1},
    {"anti_proton", -2212, 938.272088, -1, "baryon", -1},
    {"neutron", 2112, 939.565420, 0, "baryon", 878.4e9},
    {"anti_neutron", -2112, 939.565420, 0, "baryon", 878.4e9},
    {"lambda", 3122, 1115.683, 0, "baryon", 0.2632},
    {"sigma+", 3222, 1189.37, 1, "baryon", 0.08018},
    {"sigma0", 3212, 1192.642, 0, "baryon", 7.4e-11},
    {"sigma-", 3112, 1197.449, -1, "baryon", 0.1479},
    {"xi0", 3322, 1314.86, 0, "baryon", 0.290},
    {"xi-", 3312, 1321.71, -1, "baryon", 0.1639},
    {"omega-", 3334, 1672.45, -1, "baryon", 0.0821},
    {"anti_lambda", -3122, 1115.683, 0, "baryon", 0.2632},
    {"anti_sigma+", -3222, 1189.37, -1, "baryon", 0.08018},
    {"anti_sigma0", -3212, 1192.642, 0, "baryon", 7.4e-11},
    {"anti_sigma-", -3112, 1197.449, 1, "baryon", 0.1479},
    {"anti_xi0", -3322, 1314.86, 0, "baryon", 0.290},
    {"anti_xi-", -3312, 1321.71, 1, "baryon", 0.1639},
    {"anti_omega-", -3334, 1672.45, 1, "baryon", 0.0821},
    {"lambda_c+", 4122, 2286.46, 1, "baryon", 0.202e-3},
    {"sigma_c++", 4222, 2453.97, 2, "baryon", 3.5e-13},
    {"sigma_c+", 4212, 2452.65, 1, "baryon", 1.4e-13},
    {"sigma_c0", 4112, 2453.75, 0, "baryon", 3.6e-13},
    {"xi_c+", 4232, 2467.71, 1, "baryon", 0.453e-3},
    {"xi_c0", 4132, 2470.44, 0, "baryon", 0.152e-3},
    {"omega_c0", 4332, 2695.2, 0, "baryon", 0.268e-3},
    {"anti_lambda_c+", -4122, 2286.46, -1, "baryon", 0.202e-3},
    {"anti_sigma_c++", -4222, 2453.97, -2, "baryon", 3.5e-13},
    {"anti_sigma_c+", -4212, 2452.65, -1, "baryon", 1.4e-13},
    {"anti_sigma_c0", -4112, 2453.75, 0, "baryon", 3.6e-13},
    {"anti_xi_c+", -4232, 2467.71, -1, "baryon", 0.453e-3},
    {"anti_xi_c0", -4132, 2470.44, 0, "baryon", 0.152e-3},
    {"anti_omega_c0", -4332, 2695.2, 0, "baryon", 0.268e-3},
    {"lambda_b", 5122, 5619.60, 0, "baryon", 1.471e-3},
    {"sigma_b+", 5222, 5810.56, 1, "baryon", 1.3e-13},
    {"sigma_b0", 5212, 5813.4, 0, "baryon", 1.3e-13},
    {"sigma_b-", 5112, 5815.64, -1, "baryon", 1.3e-13},
    {"xi_b0", 5232, 5791.9, 0, "baryon", 1.480e-3},
    {"xi_b-", 5132, 5797.0, -1, "baryon", 1.572e-3},
    {"omega_b-", 5332, 6046.1, -1, "baryon", 1.64e-3},
    {"anti_lambda_b", -5122, 5619.60, 0, "baryon", 1.471e-3},
    {"anti_sigma_b+", -5222, 5810.56, -1, "baryon", 1.3e-13},
    {"anti_sigma_b0", -5212, 5813.4, 0, "baryon", 1.3e-13},
    {"anti_sigma_b-", -5112, 5815.64, 1, "baryon", 1.3e-13},
    {"anti_xi_b0", -5232, 5791.9, 0, "baryon", 1.480e-3},
    {"anti_xi_b-", -5132, 5797.0, 1, "baryon", 1.572e-3},
    {"anti_omega_b-", -5332, 6046.1, 1, "baryon", 1.64e-3},
};

// Taking the array by reference lets N be deduced from it, so rows can be added to a table without
// updating a count.
template <std::size_t N>
void
Define(const ParticleData (&particles)[N])
{
  G4ParticleTable* const table = G4ParticleTable::GetParticleTable();
  for (const ParticleData& p : particles) {
    // Makes repeated construction harmless and keeps existing pointers valid. Testing before the
    // allocation also matters because Insert would refuse the duplicate and the new object would
    // be lost.
    if (table->FindParticle(p.fName))
      continue;
    // The sign of the lifetime decides stability. For e-, -1 gives stable true and a lifetime of
    // exactly -1.0, with no unit applied; for mu-, 2196.9811 gives stable false and 2196.9811 ns.
    // The width is 0 for every row, even for unstable particles.
    table->Insert(new G4ParticleDefinition(p.fName, p.fMass * MeV, 0, p.fCharge * CLHEP::eplus, p.fType, p.fEncoding,
                                           p.fLifeTime < 0, p.fLifeTime < 0 ? -1.0 : p.fLifeTime * ns));
  }
}

}  // namespace

void
G4LeptonConstructor::ConstructParticle()
{
  Define(kLeptons);
}

void
G4MesonConstructor::ConstructParticle()
{
  Define(kMesons);
}

void
G4BaryonConstructor::ConstructParticle()
{
  Define(kBaryons);
}

// Follows the convention of the table rows: stable, with -1 as the lifetime. Gamma is in none of
// those tables, so it exists only after one of its accessors has been called.
G4Gamma::G4Gamma() : G4ParticleDefinition("gamma", 0, 0, 0, "gamma", 22, true, -1) {}

G4Gamma*
G4Gamma::Definition()
{
  // The initialiser runs once, even with concurrent first calls, and creates and registers in one
  // step, so no caller can receive a gamma that is missing from the table.
  static G4Gamma* const instance = [] {
    G4Gamma* const gamma = new G4Gamma;
    // The name can be taken only if other code inserted its own gamma earlier. The throw leaves
    // the static uninitialised, so a later call tries again instead of returning null.
    if (!G4ParticleTable::GetParticleTable()->Insert(gamma))
      throw std::logic_error("G4Gamma: a particle named gamma is defined already");
    return gamma;
  }();
  return instance;
}

G4Gamma*
G4Gamma::GammaDefinition()
{
  return Definition();
}

G4Gamma*
G4Gamma::Gamma()
{
  return Definition();
}

// A particle separate from gamma, with its own name, type and code. Here the negative code does
// not mark an antiparticle.
G4OpticalPhoton::G4OpticalPhoton() : G4ParticleDefinition("opticalphoton", 0, 0, 0, "opticalphoton", -22, true, -1) {}

G4OpticalPhoton*
G4OpticalPhoton::Definition()
{
  // Same scheme as for gamma: the photon is registered on the first call, and later calls return
  // that object without touching the table.
  static G4OpticalPhoton* const instance = [] {
    G4OpticalPhoton* const photon = new G4OpticalPhoton;
    if (!G4ParticleTable::GetParticleTable()->Insert(photon))
      throw std::logic_error("G4OpticalPhoton: a particle named opticalphoton is defined already");
    return photon;
  }();
  return instance;
}

G4OpticalPhoton*
G4OpticalPhoton::OpticalPhotonDefinition()
{
  return Definition();
}

G4OpticalPhoton*
G4OpticalPhoton::OpticalPhoton()
{
  // Goes through Definition, so whichever accessor is called first does the registration and all
  // of them return the same pointer.
  return Definition();
}
