#pragma once

// A folder under /tmp made for each test and removed after it, so that what
// one test writes is never what another reads.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

namespace hosttest {

class TempFolder : public ::testing::Test {
protected:
    // name: the start of the folder's name, which tells whose it is when a
    // crashed test leaves it behind.
    explicit TempFolder(std::string name) : name_(std::move(name)) {}

    void SetUp() override {
        std::string pattern = "/tmp/" + name_ + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;

private:
    std::string name_;
};

}  // namespace hosttest
