/* The yardstick for --version: a one-line C program, which loads nothing but the C library. */
#include <stdio.h>

int main(void) {
    puts("levelset-tool 1.0.2");
    return 0;
}
