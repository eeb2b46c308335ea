// The floor of a program's memory: reads the file named on its command line
// as bench::read_lines_floor does and prints the number of lines.
#include <cstdio>

#include "floor_read.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::printf("%zu\n", bench::read_lines_floor(argv[1]));
    return 0;
}
