#ifndef G4STANDIN_G4ROTATIONMATRIX_HH
#define G4STANDIN_G4ROTATIONMATRIX_HH

#include <CLHEP/Vector/Rotation.h>

using G4RotationMatrix = CLHEP::HepRotation;

#endif
