#ifndef TLS_MODELREGISTRY_H
#define TLS_MODELREGISTRY_H

// The models of each family, one descriptor per model in the order the
// family's factory or selector compares the element names: the name, how
// the model is made, what it does outside the range it reports, and its
// family. The factory, the selectors, the orvane tool's hints and warnings
// and the Python package's documentation all read these tables, so that a
// new model is named once, on its line of its family's table
// (TankResponseModels.cc, EMComponentModels.cc, MuonProfileModels.cc).

#include <tls/MuonProfile.h>
#include <utl/Branch.h>

#include <memory>
#include <string>
#include <vector>

namespace tls {

class VTankResponse;
class VEMComponent;
class VMuonProfile;

enum class ModelFamily { eTankResponse, eEMComponent, eMuonProfile };

/// What a model does with a query outside the zenith or distance range it
/// reports, worded to follow "…, which": nullptr where the model does not
/// use that quantity, so that being outside its range does not matter.
struct OutsideRange {
  const char* fZenith = nullptr;
  const char* fDistance = nullptr;
};

/// What every model's descriptor holds.
struct ModelDescriptor {
  const char* fName;  ///< the configuration element's name, compared exactly
  ModelFamily fFamily;
  OutsideRange fOutside;
};

struct TankResponseDescriptor : ModelDescriptor {
  /// The model class's one instance (its GetInstance).
  VTankResponse& (*fInstance)(const utl::Branch&);
  /// A model of its own, owned by the caller (its Create).
  std::unique_ptr<VTankResponse> (*fCreate)(const utl::Branch&);
  /// Up to this many muons the model's CDF is its trigger probability, the
  /// same for every signal; 0 for a model whose CDF is always one of signal.
  unsigned long fTriggerMuons;
};

struct EMComponentDescriptor : ModelDescriptor {
  std::unique_ptr<VEMComponent> (*fCreate)(const utl::Branch&);
};

struct MuonProfileDescriptor : ModelDescriptor {
  std::unique_ptr<VMuonProfile> (*fCreate)(const utl::Branch&);
  MuonProfile::Model fModel;
};

/// A descriptor's fCreate for a model built by its constructor from the
/// configuration element.
template <class Interface, class Model>
std::unique_ptr<Interface>
Construct(const utl::Branch& branch)
{
  return std::make_unique<Model>(branch);
}

const std::vector<TankResponseDescriptor>& TankResponseModels();
const std::vector<EMComponentDescriptor>& EMComponentModels();
const std::vector<MuonProfileDescriptor>& MuonProfileModels();

/// The descriptors of `family`, in its order.
std::vector<const ModelDescriptor*> Models(ModelFamily family);
/// The descriptor named `name` in `family`, or nullptr.
const ModelDescriptor* FindModel(ModelFamily family, const std::string& name);
/// The family's class in messages: "TankResponse", "EMComponent", "MuonProfile".
const char* FamilyClass(ModelFamily family);
/// What one of its models is: "a tank response model", ….
const char* FamilyDescription(ModelFamily family);
/// The family's model names joined by `separator`, the last two by `last`
/// ("A, B or C" with ", " and " or ").
std::string ModelNames(ModelFamily family, const std::string& separator = ", ", const std::string& last = ", ");

}  // namespace tls

#endif
