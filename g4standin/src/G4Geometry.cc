// SPDX-License-Identifier: BSD-3-Clause
#include "G4Box.hh"
#include "G4LogicalVolume.hh"
#include "G4NistManager.hh"
#include "G4PVPlacement.hh"
#include "G4SystemOfUnits.hh"
#include "G4VSolid.hh"
#include "G4VisAttributes.hh"

#include <set>
#include <stdexcept>

namespace {

// Geometry objects are never deleted by the code that creates them; like
// Geant4's stores, these keep them until the program ends.
template <class T>
std::set<T*>&
Store()
{
  // Each T gets its own set. The set is allocated on first use and never deleted, so objects built
  // by static initialisers can register, and destructors running at program exit can still erase
  // themselves.
  static std::set<T*>* const store = new std::set<T*>;
  return *store;
}

struct NistMaterial {
  const char* fName;
  // Already multiplied by its unit, so it is passed to G4Material without conversion.
  G4double fDensity;
};

const NistMaterial kNistMaterials[] = {
    {"G4_Galactic", 1.e-25 * g / cm3},
    {"G4_AIR", 1.20479 * mg / cm3},
    {"G4_WATER", 1.0 * g / cm3},
};

}  // namespace

G4VSolid::G4VSolid(const G4String& name) : fshapeName(name)
{
  Store<G4VSolid>().insert(this);
}

G4VSolid::~G4VSolid()
{
  // Keeps the store free of dangling pointers when a solid is deleted explicitly or when a derived
  // constructor throws.
  Store<G4VSolid>().erase(this);
}

G4Box::G4Box(const G4String& pName, const G4double pX, const G4double pY, const G4double pZ) :
  G4VSolid(pName), fDx(pX), fDy(pY), fDz(pZ)
{
  // The negated form also rejects NaN: with pX NaN, pX > 0 is false, so the whole test is true and
  // the constructor throws. The base part is complete by then, so its destructor takes the solid
  // out of the store again.
  if (!(pX > 0 && pY > 0 && pZ > 0))
    throw std::invalid_argument("G4Box " + pName + ": half-lengths must be positive");
}

G4NistManager*
G4NistManager::Instance()
{
  static G4NistManager* const instance = new G4NistManager;
  return instance;
}

G4Material*
G4NistManager::FindOrBuildMaterial(const G4String& name, const G4bool, const G4bool warning)
{
  // A material is built once per name: a second request for G4_WATER returns the same pointer as
  // the first. The map owns it, so callers must not delete it.
  const auto found = fMaterials.find(name);
  if (found != fMaterials.end())
    return found->second.get();
  for (const NistMaterial& material : kNistMaterials)
    if (name == material.fName)
      return (fMaterials[name] = std::make_unique<G4Material>(name, material.fDensity)).get();
  // A failed lookup is not cached, so each further request for the unknown name searches again
  // and, if asked to, warns again. The caller must handle the null result.
  if (warning)
    G4cout << "G4NistMaterialBuilder::FindOrBuildMaterial WARNING: material <" << name << "> is not found." << G4endl;
  return nullptr;
}

const G4VisAttributes&
G4VisAttributes::GetInvisible()
{
  static const G4VisAttributes invisible(false);
  return invisible;
}

G4LogicalVolume::G4LogicalVolume(G4VSolid* const pSolid, G4Material* const pMaterial, const G4String& name,
                                 G4FieldManager* const pFieldMgr, G4VSensitiveDetector* const pSDetector,
                                 G4UserLimits* const pULimits, const G4bool optimise) :
  fName(name),
  fSolid(pSolid),
  fMaterial(pMaterial),
  fFieldManager(pFieldMgr),
  fSensitiveDetector(pSDetector),
  fUserLimits(pULimits),
  fOptimise(optimise)
{
  Store<G4LogicalVolume>().insert(this);
}

G4LogicalVolume::~G4LogicalVolume()
{
  Store<G4LogicalVolume>().erase(this);
}

void
G4LogicalVolume::SetVisAttributes(const G4VisAttributes& VA)
{
  // Copies the attributes, so the argument may be a temporary and later changes to it do not reach
  // this volume.
  fVisAttributes = std::make_shared<const G4VisAttributes>(VA);
}

// Unlike the reference overload, this one makes no copy: the caller must keep the attributes alive
// for as long as the volume refers to them.
void
G4LogicalVolume::SetVisAttributes(const G4VisAttributes* const pVA)
{
  // Not owned: an empty deleter.
  fVisAttributes = std::shared_ptr<const G4VisAttributes>(pVA, [](const G4VisAttributes*) {});
}

// A null mother, as for the world volume, leaves the mother logical volume null. Otherwise it is
// read from the mother once, here.
G4VPhysicalVolume::G4VPhysicalVolume(G4RotationMatrix* const pRot, const G4ThreeVector& tlate, const G4String& pName,
                                     G4LogicalVolume* const pLogical, G4VPhysicalVolume* const pMother) :
  frot(pRot), ftrans(tlate), fName(pName), flogical(pLogical), flmother(pMother ? pMother->GetLogicalVolume() : nullptr)
{
  Store<G4VPhysicalVolume>().insert(this);
}

G4VPhysicalVolume::~G4VPhysicalVolume()
{
  Store<G4VPhysicalVolume>().erase(this);
}

G4PVPlacement::G4PVPlacement(G4RotationMatrix* const pRot, const G4ThreeVector& tlate, const G4String& pName,
                             G4LogicalVolume* const pLogical, G4VPhysicalVolume* const pMother, const G4bool pMany,
                             const G4int pCopyNo, const G4bool pSurfChk) :
  G4VPhysicalVolume(pRot, tlate, pName, pLogical, pMother), fmany(pMany), fcopyNo(pCopyNo), fcheck(pSurfChk)
{}

// This overload takes the logical volume before the name and a logical mother. The base accepts
// only a physical mother, so it is given null and the mother is set in the body.
G4PVPlacement::G4PVPlacement(G4RotationMatrix* const pRot, const G4ThreeVector& tlate,
                             G4LogicalVolume* const pCurrentLogical, const G4String& pName,
                             G4LogicalVolume* const pMotherLogical, const G4bool pMany, const G4int pCopyNo,
                             const G4bool pSurfChk) :
  G4VPhysicalVolume(pRot, tlate, pName, pCurrentLogical, nullptr), fmany(pMany), fcopyNo(pCopyNo), fcheck(pSurfChk)
{
  SetMotherLogical(pMotherLogical);
}
