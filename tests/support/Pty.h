// A pseudo-terminal pair standing in for a serial line: the program under test opens the slave
// by its path, the test (or a peer) talks on the master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::test {

class PtyPair {
public:
    PtyPair();  // raw mode on both ends; aborts the test program when no pty can be made
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    const std::string& SlavePath() const { return path_; }

    void Write(const std::vector<std::uint8_t>& bytes) const;
    // Reads exactly n bytes from the master side, waiting at most timeout for each; returns
    // what arrived (fewer bytes on a time-out).
    std::vector<std::uint8_t> Read(
        std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(1)) const;
    // Waits until at least n bytes written on the master side wait at the slave side to be read
    // (the kernel hands them over a moment after the write), at most timeout; true when they do.
    bool WaitQueued(std::size_t n,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Everything that arrives until the line has been quiet for quietMs.
    std::vector<std::uint8_t> Drain(int quietMs = 100) const;

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so the pair lives while the program under test reopens it
    std::string path_;
};

}  // namespace kit::test
