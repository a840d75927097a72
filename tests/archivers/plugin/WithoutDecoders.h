#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TestFolder.h"

// Runs a test with an empty folder for PATH, so that no outside decoder
// (7z, unar, lsar, arj) is found.
class WithoutDecoders : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char *path = getenv("PATH"))
            m_path = path;
        setenv("PATH", m_empty.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_path)
            setenv("PATH", m_path->c_str(), 1);
    }
    TestFolder m_empty;
    std::optional<std::string> m_path;
};
