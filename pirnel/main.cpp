/*
 * Entry point: passes the PIRNEL driver to support::run_route_program and returns its result.
 */
#include "pirnel/pirnel.h"
#include "support/run_dir.h"

int main() { return support::run_route_program(support::Program::PIRNEL, pirnel::PIRNEL); }
