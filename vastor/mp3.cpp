// MP3 energy: placeholder until the MP3 step is built.
#include <iostream>

#include "support/format.h"
#include "support/stop.h"
#include "vastor/vastor.h"

namespace vastor {

void MP3CAL() {
    support::write_free(std::cout, {" THE MP3 ENERGY IS NOT AVAILABLE IN THIS BUILD"});
    support::stop(" MP3CAL NOT BUILT");
}

void MP3LOC() { support::stop(" MP3LOC NOT BUILT"); }

}  // namespace vastor
