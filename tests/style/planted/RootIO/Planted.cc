// A file of the ROOT-file layer that includes a model's interface, a layer
// above it: the layer check must name it.
#include <tls/VTankResponse.h>
