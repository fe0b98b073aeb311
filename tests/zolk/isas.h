#pragma once
// The vector levels this machine executes: the tests run each kernel variant among them
// against the plain loops, so that the variants other machines pick are tested here too.
#include <string>
#include <vector>

#include "support/cpu_variants.h"

namespace zolktest {

inline std::vector<support::Isa> runnable_isas() {
    std::vector<support::Isa> out;
    for (support::Isa isa : support::ISAS)
        if (support::cpu_runs(isa)) out.push_back(isa);
    return out;
}

inline std::string isa_name(support::Isa isa) {
    return isa == support::Isa::v4 ? "x86-64-v4" : isa == support::Isa::v3 ? "x86-64-v3" : "base";
}

}  // namespace zolktest
