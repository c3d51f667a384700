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

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers that keep every byte (no newline translation).
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);

// A file of the repository, e.g. SourcePath("examples/tank.fs").
std::filesystem::path SourcePath(const std::string& relative);
// A file of the build tree, e.g. BinaryPath("loader/cli/zemtab-cli").
std::filesystem::path BinaryPath(const std::string& relative);

}  // namespace kit::test
