/*
 * Probes the running CPU through the compiler's builtins for the x86-64-v4 and v3 levels, and
 * caches the widest level it runs in a function-local static.
 */
#include "support/cpu_variants.h"

namespace support {

bool cpu_runs(Isa isa) {
    __builtin_cpu_init();
    switch (isa) {
        case Isa::v4: return __builtin_cpu_supports("x86-64-v4") != 0;
        case Isa::v3: return __builtin_cpu_supports("x86-64-v3") != 0;
        default: return true;
    }
}

Isa cpu_isa() {
    static const Isa isa = cpu_runs(Isa::v4) ? Isa::v4 : cpu_runs(Isa::v3) ? Isa::v3 : Isa::base;
    return isa;
}

}  // namespace support
