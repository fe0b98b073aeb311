#include "support/frame.h"
#include "vastor/vastor.h"

int main() { return support::run_program(vastor::VASTOR); }
