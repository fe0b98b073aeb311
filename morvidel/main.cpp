#include "morvidel/morvidel.h"
#include "support/frame.h"

int main() { return support::run_program(morvidel::MORVID); }
