// The form files the commands read and the projects they save: loading as the import dialog
// does, what a saved project can carry, and where it is saved.
#pragma once

#include <string>

#include "loader/data/Eprj.h"

namespace zemtab::cli {

// Loads FILE as the import dialog does; false (the reason shown) for a file the project cannot
// load or one that holds no form. Forms past the 16th, which the reader leaves out, are named.
bool LoadForms(EPROJECT& project, const std::string& path);

// After the check pass: reports each form that does not convert or that the unit cannot hold as
// it stands; true when every form converts.
bool AllConvert(const EPROJECT& project);

// Reports each table a saved project would not load back as it is: fewer than 2 points (the
// project refuses such a form), or a volume below 0 (a minus sign only separates values in a
// ".fs" file, so it would read back as its absolute value). True when there is none.
bool AllCarried(const EPROJECT& project);

// Where a project given as OUT is saved: OUT with the extension of the project's form files
// (".fs"). kExitUsage for an empty OUT; kExitFailed (the reason shown) when the new extension
// turns OUT into the name of a file that exists, since OUT does not name that file to replace.
int ProjectPath(const std::string& out, std::string& path);

}  // namespace zemtab::cli
