// Element tables and the reset of the generator's shared state.
#include "morvidel/model.h"

namespace morvidel {

// Indexed by nuclear charge, with "XX" at 0 for ghost centres. Single letters are padded with a
// blank to two characters.
const char* const ELSYMB[NELEM] = {
    "XX", "H ", "HE", "LI", "BE", "B ", "C ", "N ", "O ", "F ", "NE", "NA", "MG", "AL",
    "SI", "P ", "S ", "CL", "AR", "K ", "CA", "SC", "TI", "V ", "CR", "MN", "FE", "CO",
    "NI", "CU", "ZN", "GA", "GE", "AS", "SE", "BR", "KR", "RB", "SR", "Y ", "ZR", "NB",
    "MO", "TC", "RU", "RH", "PD", "AG", "CD", "IN", "SN", "SB", "TE", "I ", "XE", "CS",
    "BA", "LA", "CE", "PR", "ND", "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM",
    "YB", "LU", "HF", "TA", "W ", "RE", "OS", "IR", "PT", "AU", "HG", "TL", "PB", "BI",
    "PO", "AT", "RN", "FR", "RA", "AC", "TH", "PA", "U "};

// The letters in each ELSYMB entry, without the pad. It must keep the same 93 entries in step with
// ELSYMB.
const std::int16_t ELSLEN[NELEM] = {
    2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 2, 2, 1, 2, 2, 2, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1};

// Value-initialising restores each member initialiser, so TESINT comes back on and every other
// flag off.
void reset_options() { OPT = Options{}; }

// FAC is zeroed as well, and stays zero until FACTAB fills it again. BOHR returns to its
// initialiser.
void reset_model() {
    MOL = Molecule{};
    FAC = Factorials{};
}

}  // namespace morvidel
