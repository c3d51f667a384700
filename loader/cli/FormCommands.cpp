#include <cstdio>

#include "loader/cli/Commands.h"

namespace zemtab::cli {

int Check(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Convert(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Import(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

}  // namespace zemtab::cli
