#include <cstdio>

#include "loader/cli/Commands.h"

namespace zemtab::cli {

int Exchange(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

}  // namespace zemtab::cli
