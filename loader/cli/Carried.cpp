/*
 * Scans the volume column of every form in a project for negative values. The loop goes on after a
 * find, so one run names all the tables concerned.
 */
#include "loader/cli/Carried.h"

#include <algorithm>
#include <string>

#include "loader/data/Prompt.h"

namespace zemtab::cli {

bool AllCarried(const EPROJECT& project) {
    bool all = true;
    for (int i = 0; i < project.Count(); ++i) {
        const TFormList& volumes = project.Forms().Form(i).VolumeColumn();
        const bool negative = std::any_of(volumes.begin(), volumes.end(), [](const std::string& v) {
            // Volumes are text: a leading '-' marks one as negative, and an empty one passes.
            return !v.empty() && v.front() == '-';
        });
        if (!negative) continue;
        CurrentPrompt().Message("zemtab-cli: table " + std::to_string(i + 1) +
                                " has volumes below 0, which a form file cannot hold");
        all = false;
    }
    return all;
}

}  // namespace zemtab::cli
