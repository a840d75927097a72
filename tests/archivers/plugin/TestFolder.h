/*
 * Gives a test its own temporary directory for the length of a scope, and lists what ended up in a
 * directory tree. Nothing else may delete or rename the folder's path while the object lives.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TestFolder {
public:
    TestFolder()
    {
        // mkdtemp replaces the X's in place, so it needs this writable string; m_path stays empty
        // when it fails.
        std::string pattern = (std::filesystem::temp_directory_path() / "vemo-archivers-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A second owner would delete the folder while the first still uses it.
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The regular files below root, as paths relative to it.
inline std::set<std::string> regularFilesUnder(const std::string &root)
{
    namespace fs = std::filesystem;
    std::set<std::string> files;
    std::error_code ec;
    // With the error code, a missing root yields an empty set instead of an exception.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !it->is_symlink())
            files.insert(fs::relative(it->path(), root).string());
    return files;
}
