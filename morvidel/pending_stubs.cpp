// Placeholders until the Slater reader and the package generators are in.
#include "morvidel/morvidel.h"

namespace morvidel {
void RDMOLS() {}
void MKDALT(int&) {}
void MKGAMS(int&) {}
void MKMOLP(int&) {}
void MKGAUS(int&) {}
}  // namespace morvidel
