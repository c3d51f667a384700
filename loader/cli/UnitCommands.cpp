#include <cstdio>

#include "loader/cli/Commands.h"

namespace zemtab::cli {

int Identify(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Clear(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Write(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Read(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

int Compare(const Args&) {
    std::fprintf(stderr, "not built yet\n");
    return kExitFailed;
}

}  // namespace zemtab::cli
