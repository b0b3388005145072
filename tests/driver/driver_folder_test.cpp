// Where the loader finds the driver modules: the environment variable ORVANE_DRIVER_DIR has
// the last word, a folder in the machine's configuration comes next, and otherwise the
// modules are found in orvane/ beside the platform library, wherever that was installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "gdi/session.h"
#include "platform/system/modules.h"
#include "tests/support/scratch.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The folder the build puts the modules in, as CMake knows it.
const fs::path kBuiltModules = ORVANE_BUILT_DRIVER_DIR;

// Sets or clears ORVANE_DRIVER_DIR for one case and puts back what the run had.
class DriverDirVariable {
 public:
  explicit DriverDirVariable(const std::optional<fs::path>& value) {
    if (const char* old = std::getenv("ORVANE_DRIVER_DIR")) old_ = old;
    if (value)
      setenv("ORVANE_DRIVER_DIR", value->c_str(), 1);
    else
      unsetenv("ORVANE_DRIVER_DIR");
  }
  ~DriverDirVariable() {
    if (old_)
      setenv("ORVANE_DRIVER_DIR", old_->c_str(), 1);
    else
      unsetenv("ORVANE_DRIVER_DIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(DriverFolderTest, WithNothingSetTheModulesBesideThePlatformLibraryAreFound) {
  DriverDirVariable none(std::nullopt);
  EXPECT_EQ(fs::canonical(system::driverFolder("")), fs::canonical(kBuiltModules));
  EXPECT_NO_THROW(gdi::Session("drv1024", {}, gdi::Startup::LoadOnly));
}

enum class Where { Nowhere, Empty, Modules };

struct FolderCase {
  const char* name;
  Where variable, configured;
  bool loads;
};

class DriverFolderOrderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  // A folder without modules: the test's own scratch folder.
  void SetUp() override {
    empty_ = testsupport::scratchDirectory();
    fs::create_directories(empty_);
  }

  std::optional<fs::path> folder(Where w) const {
    switch (w) {
      case Where::Nowhere: return std::nullopt;
      case Where::Empty: return empty_;
      case Where::Modules: return kBuiltModules;
    }
    return std::nullopt;
  }

  fs::path empty_;
};

TEST_P(DriverFolderOrderTest, TheVariableOverridesTheConfigurationWhichOverridesTheDefault) {
  const FolderCase& c = GetParam();
  DriverDirVariable variable(folder(c.variable));
  system::MachineConfig config;
  if (const auto configured = folder(c.configured)) config.driverFolder = configured->string();
  const fs::path chosen = folder(c.variable).value_or(folder(c.configured).value_or(kBuiltModules));
  EXPECT_EQ(fs::canonical(system::driverFolder(config.driverFolder)), fs::canonical(chosen));
  if (c.loads) {
    EXPECT_NO_THROW(gdi::Session("drv1024", config, gdi::Startup::LoadOnly));
  } else {
    try {
      gdi::Session s("drv1024", config, gdi::Startup::LoadOnly);
      FAIL() << "loaded from a folder without modules";
    } catch (const std::runtime_error& e) {
      // The message names the file it tried.
      EXPECT_NE(std::string(e.what()).find((empty_ / "drv1024.so").string()), std::string::npos)
          << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Order, DriverFolderOrderTest,
    ::testing::Values(FolderCase{"ConfiguredEmpty", Where::Nowhere, Where::Empty, false},
                      FolderCase{"ConfiguredModules", Where::Nowhere, Where::Modules, true},
                      FolderCase{"VariableEmpty", Where::Empty, Where::Nowhere, false},
                      FolderCase{"VariableEmptyOverConfigured", Where::Empty, Where::Modules,
                                 false},
                      FolderCase{"VariableModulesOverEmpty", Where::Modules, Where::Empty, true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane
