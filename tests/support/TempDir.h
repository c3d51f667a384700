// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace kit::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers that keep every byte (no newline translation).
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

// A file of the repository, e.g. sourcePath("examples/tank.fs").
std::filesystem::path sourcePath(const std::string& relative);
// A file of the build tree, e.g. binaryPath("loader/cli/zemtab-cli").
std::filesystem::path binaryPath(const std::string& relative);

}  // namespace kit::test
