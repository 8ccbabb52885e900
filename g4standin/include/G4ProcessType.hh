// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PROCESSTYPE_HH
#define G4PROCESSTYPE_HH

// Supplies the category that process constructors pass to their base; inserting one mid-list
// renumbers those after it.
enum G4ProcessType {
  fNotDefined,
  fTransportation,
  fElectromagnetic,
  fOptical,
  fHadronic,
  fPhotolepton_hadron,
  fDecay,
  fGeneral,
  fParameterisation,
  fUserDefined,
  fParallel,
  fPhonon,
  fUCN
};

#endif
