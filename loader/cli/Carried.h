// What a saved project can carry. A minus sign only separates values in a ".fs" file, so a volume
// below 0 would read back as its absolute value: a table that holds one must not be saved.
#pragma once

#include "loader/data/Eprj.h"

namespace zemtab::cli {

// Reports (through the prompt) each table that holds a volume below 0; true when none does.
bool AllCarried(const EPROJECT& project);

}  // namespace zemtab::cli
