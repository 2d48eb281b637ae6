// The application ids the live window's instances meet under.
#include "tools/live/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "unit/TempDir.h"

namespace selv::live {
namespace {

// HOME and XDG_CONFIG_HOME as a case sets them, restored after it.
class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    if (was_) {
      ::setenv(name_, was_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(SingleInstanceIds, TheUsersOwnFolderHasTheProgramsIdAndEveryOtherOneOfItsOwn) {
  TempDir dir;
  const Environment home("HOME", dir.path.string());
  ::unsetenv("XDG_CONFIG_HOME");
  const std::filesystem::path own = dir.path / ".config" / "selvarinth";
  EXPECT_EQ(ApplicationIdFor(own), "org.selvarinth.Selvarinth");
  EXPECT_EQ(ApplicationIdFor(dir.path / ".config" / "x" / ".." / "selvarinth"), "org.selvarinth.Selvarinth")
      << "the same folder spelt another way";

  const std::string one = ApplicationIdFor(dir.path / "one");
  const std::string two = ApplicationIdFor(dir.path / "two");
  EXPECT_NE(one, two);
  EXPECT_EQ(one, ApplicationIdFor(dir.path / "one" / "."));
  for (const std::string& id : {one, two}) {
    EXPECT_EQ(id.rfind("org.selvarinth.Selvarinth.Folder", 0), 0u) << id;
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }

  // XDG_CONFIG_HOME moves the default folder (as a test does): neither that
  // one nor ~/.config/selvarinth, no longer the default, meets the user's
  // own window.
  const Environment config("XDG_CONFIG_HOME", (dir.path / "elsewhere").string());
  EXPECT_NE(ApplicationIdFor(dir.path / "elsewhere" / "selvarinth"), "org.selvarinth.Selvarinth");
  EXPECT_NE(ApplicationIdFor(own), "org.selvarinth.Selvarinth");
}

}  // namespace
}  // namespace selv::live
