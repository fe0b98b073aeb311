#pragma once
// The generator's own test pieces: the program-start state, a molecule read from text
// and the text of a stop. Scratch directories, captured output and files come from the
// shared scaffolding.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/scratch.h"
#include "morvidel/morvidel.h"
#include "support/stop.h"

namespace mrvtest {

namespace fs = std::filesystem;
using testing_common::CoutCapture;
using testing_common::lines_of;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::stop_text;
using testing_common::write_text;

// Program-start state with the given options applied by the caller afterwards.
inline void fresh_state() {
    morvidel::reset_options();
    morvidel::reset_model();
    morvidel::FACTAB();
}

// Reads a Gaussian molecule from text with RDMOLG; the listing is returned.
inline std::string read_gaussian(const std::string& input) {
    static std::istringstream in;
    in.clear();
    in.str(input);
    morvidel::molecule_input().attach(in, "standard input");
    CoutCapture out;
    morvidel::RDMOLG();
    return out.text();
}

}  // namespace mrvtest
