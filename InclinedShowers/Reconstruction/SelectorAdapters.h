// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_SELECTORADAPTERS_H
#define INCLINEDSHOWERS_RECONSTRUCTION_SELECTORADAPTERS_H

// The selectors that framework modules keep (tls::MuonProfile,
// tls::EMComponent) seen through the model interfaces that the
// reconstruction takes, so that a module passes what it holds. Each adapter
// only forwards; the selector must outlive it.

#include <tls/EMComponent.h>
#include <tls/MuonProfile.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>

namespace tls {

class SelectedMuonProfile final : public VMuonProfile {
 public:
  explicit SelectedMuonProfile(MuonProfile& selector) : fSelector(selector) {}
  double NMuon(double x, double y, double theta, double phi, double energy) override
  {
    return fSelector.NMuon(x, y, theta, phi, energy);
  }
  double ThetaMuon(double x, double y, double theta, double phi, double energy) override
  {
    return fSelector.ThetaMuon(x, y, theta, phi, energy);
  }
  double EnergyMuon(double x, double y, double theta, double phi, double energy) override
  {
    return fSelector.EnergyMuon(x, y, theta, phi, energy);
  }
  double GetThetaMax() override { return fSelector.GetThetaMax(); }
  double GetThetaMin() override { return fSelector.GetThetaMin(); }

 private:
  MuonProfile& fSelector;
};

class SelectedEMComponent final : public VEMComponent {
 public:
  explicit SelectedEMComponent(const EMComponent& selector) : fSelector(selector) {}
  double SignalRatio(double x, double y, double z, double theta, double phi) override
  {
    return fSelector.SignalRatio(x, y, z, theta, phi);
  }
  double GetThetaMax() override { return fSelector.GetThetaMax(); }
  double GetThetaMin() override { return fSelector.GetThetaMin(); }

 private:
  const EMComponent& fSelector;
};

}  // namespace tls

#endif
