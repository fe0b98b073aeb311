#include <cstdio>

// The greeting program: one line, whatever the arguments.
int main() {
    std::fputs("Dobar dan.\n", stdout);
    return 0;
}
