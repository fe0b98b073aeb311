#include "kiv_mol/kiv_mol.h"
#include "support/run_dir.h"
#include "support/stop.h"

namespace {

// A run that gives no orbitals ends with status 1 and its reason on standard error.
void body() {
    try {
        kiv_mol::run();
    } catch (const kiv_mol::Failure& f) {
        throw support::Stop(std::string(" KIV_MOL FAILED: ") + f.what());
    }
}

}  // namespace

int main() { return support::run_route_program(support::Program::KIV_MOL, body); }
