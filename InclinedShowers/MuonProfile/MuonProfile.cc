/*
 * Selects a muon profile model by the name of its configuration branch and forwards every query to
 * it. The constructor walks the MuonProfileModels table and lets the matching entry create the
 * model, and the remaining methods pass their arguments through unchanged.
 */
#include <tls/MuonProfile.h>

#include <tls/ModelRegistry.h>
#include <utl/InvalidConfigurationException.h>

#include <string>

namespace tls {

MuonProfile::MuonProfile(const utl::Branch branch)
{
  const std::string name = branch.GetName();
  // The first entry with an equal name wins. A name without an entry ends in the exception, so no
  // object exists without a chosen model.
  for (const MuonProfileDescriptor& model : MuonProfileModels())
    if (name == model.fName) {
      fMuonProfile = model.fCreate(branch);
      fModel = model.fModel;
      return;
    }
  throw utl::InvalidConfigurationException("unknown MuonProfile class: " + name);
}

MuonProfile::~MuonProfile() = default;

double
MuonProfile::NMuon(const double xpos, const double ypos, const double theta, const double phi, const double energy)
{
  return fMuonProfile->NMuon(xpos, ypos, theta, phi, energy);
}

double
MuonProfile::ThetaMuon(const double xpos, const double ypos, const double theta, const double phi, const double energy)
{
  return fMuonProfile->ThetaMuon(xpos, ypos, theta, phi, energy);
}

double
MuonProfile::EnergyMuon(const double xpos, const double ypos, const double theta, const double phi, const double energy)
{
  return fMuonProfile->EnergyMuon(xpos, ypos, theta, phi, energy);
}

double
MuonProfile::GetThetaMin()
{
  return fMuonProfile->GetThetaMin();
}

double
MuonProfile::GetThetaMax()
{
  return fMuonProfile->GetThetaMax();
}

}  // namespace tls
