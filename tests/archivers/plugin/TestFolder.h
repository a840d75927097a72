/*
 * Ties a uniquely named temporary directory to one object's lifetime; copying is disabled so that
 * one owner deletes it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TestFolder {
public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vemo-archivers-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the path is taken afterwards; on failure
        // m_path stays empty.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
