// The result files of the SCF: orbitals "VECTOR" and Fock matrix with energies "FOCK",
// each complete before it takes its name.
#include "kiv_mol/kiv_mol.h"
#include "support/result_file.h"
#include "support/scf_files.h"

namespace kiv_mol {

void write_vector(const std::string& path) {
    const KivData& k = KIV;
    support::write_vector(path, k.NBAS, k.C, k.NOCC);
}

void write_fock(const std::string& path) {
    const KivData& k = KIV;
    const double e[4] = {k.ETOT, k.E0, k.E1, k.E2};
    support::write_fock(path, k.NBAS, k.F, e);
}

}  // namespace kiv_mol
