#ifndef VARDEX_TESTS_TEMPDIR_H
#define VARDEX_TESTS_TEMPDIR_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TestUtil {

// The folder temporary files go in: TMPDIR (a test stage sets it to a folder
// of its own, tests/intestfolder.py), else /tmp.
inline std::string temporaryFolder() {
    const char *folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A fresh folder made from a name that ends in XXXXXX, in the temporary
// folder; empty when it cannot be made.
inline std::string madeTemporaryFolder(const std::string &name) {
    std::string pattern = temporaryFolder() + "/" + name;
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

// Makes a folder with the mode given whatever the umask (mkdir's mode is cut
// by it: 0755 is 0700 under a umask of 077); true when made so.
inline bool makeFolder(const std::string &path, mode_t mode) {
    return ::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) == 0;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory per test in the temporary folder, removed with everything
// in it afterwards.
class TempDir {
public:
    TempDir() : m_path(madeTemporaryFolder("vardex-test-XXXXXX")) {}
    ~TempDir() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    // Writes bytes to a file in the directory and returns its path.
    std::string write(const std::string &name, const std::string &bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
        return file(name);
    }

private:
    std::string m_path;
};

} // namespace TestUtil

#endif
