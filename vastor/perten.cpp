// Pair energies: placeholder until the pair loop is built.
#include <iostream>

#include "support/format.h"
#include "support/stop.h"
#include "vastor/vastor.h"

namespace vastor {

void PERTEN() {
    support::write_free(std::cout, {" PAIR ENERGIES ARE NOT AVAILABLE IN THIS BUILD"});
    support::stop(" PERTEN NOT BUILT");
}

}  // namespace vastor
