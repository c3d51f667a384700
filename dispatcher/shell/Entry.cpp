#include "dispatcher/shell/Entry.h"

#include <cstdio>

#include "dispatcher/shell/CommandLine.h"
#include "dispatcher/shell/DispatchApp.h"
#include "dispatcher/shell/Environment.h"

namespace kordo {

int KordoMain(const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
        std::fwrite(UsageText().data(), 1, UsageText().size(), stdout);
        return 0;
    }
    if (line.usage) {
        ShowUsage();
        return 0;
    }
    const std::optional<ShadowSize> shadow = loadEnvironment(line.channelOverride);
    {
        TDispatchApp app(shadow);
        app.run();
    }
    return 0;
}

}  // namespace kordo
