// Placeholder for the disk-sorted transformation until it is built.
#include "support/stop.h"
#include "zolk/zolk.h"

namespace zolk {

void TRANSBI() { support::stop(" THE DISK-SORTED TRANSFORMATION IS NOT AVAILABLE YET; USE THE KEYWORD DIRECT"); }

}  // namespace zolk
