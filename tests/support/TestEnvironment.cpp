// Every test program starts in an environment of its own, before main and before any test: a
// private home with its own XDG folders under the system's temporary folder, and none of the
// variables that choose the kit's ports, files or Qt's behaviour. A test that needs one of them
// sets it itself. The programs a test starts inherit this environment, so nothing a test runs
// writes into the user's home or reaches the port the user's shell names.
//
// Compiled into each test program (not into benchmarks, which keep the caller's settings).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The variables that choose ports, files or toolkit behaviour: cleared by name prefix.
constexpr const char* kClearedPrefixes[] = {"SORK_", "ZEMTAB_", "QT_", "XDG_"};

bool Cleared(const char* entry) {
    for (const char* prefix : kClearedPrefixes) {
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

class PrivateHome {
public:
    PrivateHome() {
        std::vector<std::string> names;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!Cleared(*e)) continue;
            const char* eq = std::strchr(*e, '=');
            names.emplace_back(*e, eq == nullptr ? std::strlen(*e) : static_cast<size_t>(eq - *e));
        }
        for (const std::string& name : names) ::unsetenv(name.c_str());

        const char* tmp = ::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/kit-test-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("kit tests: no private home");
            std::_Exit(1);
        }
        home_ = pattern;
        ::setenv("HOME", home_.c_str(), 1);
        const struct {
            const char* variable;
            const char* folder;
        } xdg[] = {{"XDG_CONFIG_HOME", ".config"},
                   {"XDG_DATA_HOME", ".local/share"},
                   {"XDG_CACHE_HOME", ".cache"},
                   {"XDG_STATE_HOME", ".local/state"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& x : xdg) {
            const std::filesystem::path p = home_ / x.folder;
            std::error_code ec;
            std::filesystem::create_directories(p, ec);
            ::chmod(p.c_str(), 0700);
            ::setenv(x.variable, p.c_str(), 1);
        }
#ifdef KIT_QT_TEST
        // Windows are tested on Qt's offscreen platform unless a test says otherwise.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
        owner_ = ::getpid();
    }
    ~PrivateHome() {
        // A child that ended through exit after fork leaves the folder to its parent.
        if (::getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::filesystem::path home_;
    pid_t owner_ = 0;
};

const PrivateHome privateHome;

}  // namespace
