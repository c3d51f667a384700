// unitsim: a simulated secondary unit on a new pseudo-terminal (its path is the first line of
// standard output), on a serial device, or on raw TCP for one client at a time (its
// "socket://HOST:PORT" the first line), until SIGINT or SIGTERM; then a summary of what it
// received.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/data/Fdata.h"
#include "loader/data/Text1251.h"
#include "loader/device/ArjTab.h"
#include "loader/device/Directory.h"
#include "unitsim/Line.h"
#include "unitsim/LineChannel.h"
#include "unitsim/Listen.h"
#include "unitsim/Options.h"
#include "unitsim/Summary.h"
#include "unitsim/Unit.h"

namespace {

std::atomic<bool> stopping{false};

extern "C" void onStop(int) {
    stopping.store(true);
}

constexpr std::chrono::milliseconds kByteWait{
    200};  // the unit's wait for each data byte of the master

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a waiting poll returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// Fills the unit with a form file's tables as a write from the loader would leave them.
bool loadForms(const std::string& path, unitsim::UnitMemory& memory, std::string& error) {
    zemtab::FDATA forms;
    zemtab::GROUPTAB group;
    if (!forms.Read(path) || !forms.ToGroup(group)) {
        error = "no tables in " + path;
        return false;
    }
    if (memory.Model().family == unitsim::Family::NoTables) {
        error = "a unit of this row holds no tables";
        return false;
    }
    const int codings = memory.Model().family == unitsim::Family::DirBlock ? 2 : 1;
    for (int coding = 0; coding < codings; ++coding) {
        zemtab::TArjTab packed(coding);
        if (packed.Pack(group) != 0) continue;
        const zemtab::Directory dir = zemtab::BuildDirectory(packed.GetHeader(), coding);
        memory.StoreDirectory(dir.data());
        memory.Write(unitsim::kAreaTables,
                     unitsim::Bytes(packed.Bytes(), packed.Bytes() + packed.Size()));
        return true;
    }
    error = "the tables of " + path + " do not fit the unit's codings";
    return false;
}

// A message to the terminal; paths and values from the command line are shown without their
// control characters.
void complain(const std::string& text) {
    std::fprintf(stderr, "unitsim: %s\n", zemtab::PrintableText(text).c_str());
}

int fail(const std::string& text) {
    complain(text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    unitsim::Options options;
    std::string error;
    if (!unitsim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        complain(error);
        std::fprintf(stderr, "%s", unitsim::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(unitsim::Usage(), stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }

    unitsim::UnitMemory memory(unitsim::ModelOfRow(unitsim::ModelRow(options)));
    if (options.memory && *options.memory > 0xFFFF &&
        memory.Model().family != unitsim::Family::DirBlock) {
        std::fprintf(stderr, "unitsim: this unit's free memory is 16-bit (at most 65535)\n%s",
                     unitsim::Usage());
        return 2;
    }
    std::error_code noImage;
    if (!options.image.empty() && std::filesystem::exists(options.image, noImage) &&
        !memory.Load(options.image, error))
        return fail(error);
    // What the command line asks for wins over what the image kept.
    if (options.memory) memory.SetFreeMemory(*options.memory);
    if (options.codings) memory.SetCodings(*options.codings);
    if (!options.load.empty() && !loadForms(options.load, memory, error)) return fail(error);

    unitsim::UnitSettings settings;
    settings.versionDigits = unitsim::VersionOf(options);
    settings.handshake = options.handshake;
    settings.faults = options.faults;
    unitsim::Unit unit(memory, settings);
    const auto saveImage = [&] {
        if (!options.image.empty() && !memory.Save(options.image))
            complain("cannot write " + options.image + ": " + std::strerror(errno));
    };
    unit.OnChange(saveImage);
    saveImage();

    catchStopSignals();
    unitsim::Listener listener;
    unitsim::OpenLine line;
    if (!options.listen.empty()) {
        listener = unitsim::ListenOn(options.listen);
        if (listener.fd < 0) return fail(listener.error);
        std::printf("%s\n", zemtab::PrintableText(listener.url).c_str());
    } else {
        line =
            options.device.empty() ? unitsim::OpenPseudoTerminal() : unitsim::OpenDevice(options);
        if (line.fd < 0) return fail(line.error);
        std::printf("%s\n", zemtab::PrintableText(line.path).c_str());
    }
    std::fflush(stdout);

    unitsim::LineChannel channel(line.fd, kByteWait);
    channel.SetSilentAfter(options.faults.silentAfter);
    channel.StopWith(&stopping);
    if (options.pace)
        channel.SetPacing(options.baud,
                          unitsim::FrameBits(options.dataBits, sork::HasParityBit(options.parity),
                                             options.stopBits));
    if (listener.fd >= 0) {
        // One client at a time, each served until it goes.
        for (int client = -1; (client = unitsim::AcceptClient(listener, stopping)) >= 0;) {
            channel.SetDescriptor(client);
            sork::SlaveLink link(channel);
            while (!stopping.load() && !channel.HungUp()) unit.ServeOne(link, 100);
            channel.Flush();
            channel.SetDescriptor(-1);
            close(client);
        }
        unitsim::CloseListener(listener);
    } else {
        unit.Serve(channel, stopping);
        channel.Flush();
    }

    saveImage();
    std::printf("%s", unitsim::SummaryText(unit, channel).c_str());
    std::fflush(stdout);
    unitsim::CloseLine(line);
    return 0;
}
