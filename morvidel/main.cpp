/*
 * Hands MORVID to the shared route-program runner as MORVIDEL.
 */
#include "morvidel/morvidel.h"
#include "support/run_dir.h"

int main() { return support::run_route_program(support::Program::MORVIDEL, morvidel::MORVID); }
