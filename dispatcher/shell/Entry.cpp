#include "dispatcher/shell/Entry.h"

#include <csignal>
#include <cstdio>

#include "dispatcher/shell/CommandLine.h"
#include "dispatcher/shell/DispatchApp.h"
#include "dispatcher/shell/Environment.h"
#include "dispatcher/shell/Serve.h"

namespace kordo {

int KordoMain(const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
        std::fwrite(HelpText().data(), 1, HelpText().size(), stdout);
        return 0;
    }
    if (line.version) {
        std::fputs("kordo " KIT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "kordo: %s\n", line.error.c_str());
        return 2;
    }
    if (line.usage) {
        ShowUsage();
        return 0;
    }
    // A file size limit reached while the report is written fails the write (and the record is
    // taken back off) instead of ending the program with the terminal left raw.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::optional<ShadowSize> shadow = loadEnvironment(line.channelOverride);
    if (line.serve) return Serve(channelIndex, line.modelFile);
    {
        TDispatchApp app(shadow);
        app.run();
    }
    return 0;
}

}  // namespace kordo
