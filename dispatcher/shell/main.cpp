/*
 * Passes the command-line arguments, without the program name, to KordoMain and returns its result
 * as the exit status.
 */
#include <string>
#include <vector>

#include "dispatcher/shell/Entry.h"

int main(int argc, char** argv) {
    return kordo::KordoMain(std::vector<std::string>(argv + 1, argv + argc));
}
