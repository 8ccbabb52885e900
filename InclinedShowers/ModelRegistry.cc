// The three families' tables seen alike, for what lists or looks up models
// whatever their family (the tool's hints, the Python documentation).

#include <tls/ModelRegistry.h>

namespace tls {

namespace {

// The pointers refer to the table's own elements, so the table must outlive them and must not be
// changed while they are in use.
template <class Descriptor>
std::vector<const ModelDescriptor*>
Pointers(const std::vector<Descriptor>& models)
{
  std::vector<const ModelDescriptor*> pointers;
  for (const Descriptor& model : models)
    pointers.push_back(&model);
  return pointers;
}

}  // namespace

std::vector<const ModelDescriptor*>
Models(const ModelFamily family)
{
  switch (family) {
    case ModelFamily::eTankResponse:
      return Pointers(TankResponseModels());
    case ModelFamily::eEMComponent:
      return Pointers(EMComponentModels());
    case ModelFamily::eMuonProfile:
      return Pointers(MuonProfileModels());
  }
  // Reached only for a value that matches no case; callers then see a family without models.
  return {};
}

// Compares the whole name, case included, and returns the first match in table order, or nullptr
// when there is none. The result points into the table and is not owned by the caller.
const ModelDescriptor*
FindModel(const ModelFamily family, const std::string& name)
{
  for (const ModelDescriptor* model : Models(family))
    if (name == model->fName)
      return model;
  return nullptr;
}

const char*
FamilyClass(const ModelFamily family)
{
  switch (family) {
    case ModelFamily::eTankResponse:
      return "TankResponse";
    case ModelFamily::eEMComponent:
      return "EMComponent";
    case ModelFamily::eMuonProfile:
      return "MuonProfile";
  }
  return "";
}

const char*
FamilyDescription(const ModelFamily family)
{
  switch (family) {
    case ModelFamily::eTankResponse:
      return "a tank response model";
    case ModelFamily::eEMComponent:
      return "an EM component model";
    case ModelFamily::eMuonProfile:
      return "a muon profile model";
  }
  return "";
}

// The word `last` replaces the separator before the final name. With ", " and " or ", three names
// read "A, B or C", two read "A or B", and a single name stands alone.
std::string
ModelNames(const ModelFamily family, const std::string& separator, const std::string& last)
{
  const std::vector<const ModelDescriptor*> models = Models(family);
  std::string names;
  for (std::size_t i = 0; i < models.size(); ++i)
    names += (i == 0 ? "" : i + 1 == models.size() ? last : separator) + std::string(models[i]->fName);
  return names;
}

}  // namespace tls
