#include "pirnel/pirnel.h"
#include "support/frame.h"

int main() { return support::run_program(pirnel::PIRNEL); }
