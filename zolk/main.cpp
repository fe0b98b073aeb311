#include "support/frame.h"
#include "zolk/zolk.h"

int main() { return support::run_program(zolk::MAIN); }
