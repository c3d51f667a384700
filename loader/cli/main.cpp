/*
 * Hands the command line to Run and returns its result as exit status.
 */
#include "loader/cli/Commands.h"

int main(int argc, char** argv) {
    return zemtab::cli::Run(argc, argv);
}
