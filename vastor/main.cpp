/*
 * Entry point: runs vastor::VASTOR through the shared route-program runner and returns its status.
 */
#include "support/run_dir.h"
#include "vastor/vastor.h"

int main() { return support::run_route_program(support::Program::VASTOR, vastor::VASTOR); }
