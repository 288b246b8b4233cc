#pragma once
// Files that a test writes: named after the test case, since cases run in
// parallel processes, in the test folder of the build tree.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline std::string TestFilePath(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "quorlin_" + test->test_suite_name() + "_" + test->name() + "_" + name;
}

// Writes `text` to TestFilePath(name) and returns that path.
inline std::string WriteTestFile(const std::string& name, const std::string& text)
{
    const std::string path = TestFilePath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
