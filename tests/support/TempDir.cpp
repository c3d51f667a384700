/*
 * Creates and removes a test's scratch folder, and reads or writes whole files in binary mode. The
 * path helpers join a relative name to a root fixed at build time.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kit::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restores the owner's rights on the top folder in case a test took them away; the error_code
    // forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, just like an empty file.
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SourcePath(const std::string& relative) {
    return std::filesystem::path(KIT_SOURCE_DIR) / relative;
}

std::filesystem::path BinaryPath(const std::string& relative) {
    return std::filesystem::path(KIT_BINARY_DIR) / relative;
}

}  // namespace kit::test
