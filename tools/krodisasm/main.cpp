/*
 * Hands the arguments after argv[0], with std::cout and std::cerr, to KroDisAsmToolMain and
 * returns its status.
 */
#include "KroDisAsmTool.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return KroDisAsmToolMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
