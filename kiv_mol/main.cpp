#include <cstdio>
#include <iostream>
#include <string>

#include "kiv_mol/kiv_mol.h"
#include "support/frame.h"

namespace {

std::string failure;

void body() {
    try {
        kiv_mol::run();
    } catch (const kiv_mol::Failure& f) {
        failure = f.what();
    }
}

}  // namespace

// A run that gives no orbitals ends with status 1 and its reason on standard error.
int main() {
    const int status = support::run_program(body);
    if (!failure.empty()) {
        std::cerr << " KIV_MOL FAILED: " << failure << '\n';
        return 1;
    }
    return status;
}
