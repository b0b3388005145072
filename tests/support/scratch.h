#pragma once

// Files a test writes go into one directory of its own, made on first use and removed with
// everything in it when the test ends; the process id keeps concurrent runs of the same test
// apart.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::testsupport {

// The directory of the test running now (of the program, between tests).
inline std::filesystem::path scratchDirectory() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string id = test ? std::string(test->test_suite_name()) + "." + test->name() : "program";
  for (char& c : id)
    if (c == '/') c = '_';
  return std::filesystem::path(::testing::TempDir()) /
         ("orvane_" + std::to_string(::getpid()) + "_" + id);
}

// A path in that directory; the directory is made if it is not there yet.
inline std::string scratch(const std::string& name) {
  const std::filesystem::path dir = scratchDirectory();
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

class ScratchCleaner : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
  }
};

// Registered once per program, before the tests run.
inline const bool kScratchCleanerRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return true;
}();

}  // namespace orvane::testsupport
