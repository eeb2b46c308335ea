#include "scrmgr/interactive.hpp"

#include <iostream>

namespace scrmgr {

int run_interactive(const Options&) {
    std::cerr << "scrmgr: the terminal screen manager is not built yet; use --script\n";
    return 2;
}

}  // namespace scrmgr
