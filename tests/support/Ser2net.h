// Debian's ser2net in front of a device, with a configuration of the test's own in its folder and
// a free port on 127.0.0.1: one accepter, raw TCP or Telnet with RFC 2217. The package's own
// service and /etc/ser2net.yaml are never used. Stop and Start again keep the port, as a device
// server that restarts does.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/Process.h"

namespace kit::test {

inline constexpr const char* kSer2net = "/usr/sbin/ser2net";

inline bool HaveSer2net() {
    return access(kSer2net, X_OK) == 0;
}

class Ser2net {
public:
    // Starts ser2net for device in folder; Url() is empty when it did not come up.
    Ser2net(const std::filesystem::path& folder, const std::string& device, bool rfc2217)
        : folder_(folder), device_(device), rfc2217_(rfc2217) {
        Start();
    }
    ~Ser2net() { Stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // "socket://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT"; empty while it is not running.
    std::string Url() const {
        if (pid_ <= 0 || port_ == 0) return {};
        return std::string(rfc2217_ ? "rfc2217" : "socket") +
               "://127.0.0.1:" + std::to_string(port_);
    }

    // Starts it (on the port it had before, after a Stop); true when it listens.
    bool Start() {
        if (pid_ > 0) return true;
        const std::filesystem::path config = folder_ / "ser2net.yaml";
        {
            std::ofstream out(config);
            out << "connection: &line\n"
                << "  accepter: " << (rfc2217_ ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
                << port_ << "\n"
                << "  connector: serialdev," << device_ << ",9600e81,local\n"
                << "  options:\n"
                << "    kickolduser: true\n";
        }
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        // -n: in the foreground; -u: no UUCP lock files outside the test's folder.
        pid_ = SpawnProgram(
            kSer2net, {"-n", "-u", "-c", config.string(), "-P", (folder_ / "ser2net.pid").string()},
            null, null, null);
        if (null >= 0) close(null);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            const unsigned port = listeningPort();
            if (port != 0) {
                port_ = port;
                return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // The port ser2net listens on, found through its sockets in /proc; 0 while it has none.
    unsigned listeningPort() const {
        std::set<std::string> inodes;
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        if (DIR* d = opendir(fds.c_str())) {
            while (const dirent* e = readdir(d)) {
                char target[256] = {};
                const std::string link = fds + "/" + e->d_name;
                const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                const std::string t(target, n > 0 ? static_cast<std::size_t>(n) : 0);
                if (t.starts_with("socket:[")) inodes.insert(t.substr(8, t.size() - 9));
            }
            closedir(d);
        }
        std::ifstream tcp("/proc/net/tcp");
        std::string line;
        std::getline(tcp, line);
        while (std::getline(tcp, line)) {
            std::istringstream in(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (state != "0A" || inodes.count(inode) == 0) continue;  // 0A: listening
            return static_cast<unsigned>(
                std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        }
        return 0;
    }

    std::filesystem::path folder_;
    std::string device_;
    bool rfc2217_;
    unsigned port_ = 0;
    int pid_ = -1;
};

}  // namespace kit::test
