/*
 * Starts the ZOLK program by handing zolk::MAIN to the shared run routine.
 */
#include "support/run_dir.h"
#include "zolk/zolk.h"

int main() { return support::run_route_program(support::Program::ZOLK, zolk::MAIN); }
