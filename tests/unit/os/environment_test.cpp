/*
 * Tests the small system services: defaults for environment variables, error texts and facts about
 * the running process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/os.hpp"

namespace {

TEST(SetEnvDefault, SetsOnlyAnAbsentVariable) {
  struct Case {
    const char* before;  // nullptr: absent
    const char* after;
  };
  // An empty variable counts as present and stays empty; only the absent one becomes "1".
  const Case cases[] = {{nullptr, "1"}, {"", ""}, {"0", "0"}, {"yes", "yes"}};
  for (const auto& c : cases) {
    if (c.before == nullptr) {
      ::unsetenv("QF_TEST_DEFAULT");
    } else {
      ::setenv("QF_TEST_DEFAULT", c.before, 1);
    }
    qf::os::set_env_default("QF_TEST_DEFAULT", "1");
    EXPECT_EQ(qf::os::env("QF_TEST_DEFAULT"), std::optional<std::string>(c.after));
  }
  ::unsetenv("QF_TEST_DEFAULT");
  EXPECT_EQ(qf::os::env("QF_TEST_DEFAULT"), std::nullopt);
}

TEST(ErrorText, IsTheSystemDescription) {
  // These are the C library's own untranslated messages, so the test depends on the wording of the
  // platform.
  EXPECT_EQ(qf::os::error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(qf::os::error_text(EAGAIN), "Resource temporarily unavailable");
}

TEST(ProgramFacts, NameTheRunningProcess) {
  EXPECT_EQ(qf::os::process_id(), static_cast<std::uint32_t>(::getpid()));
  const auto exe = qf::os::current_exe();
  ASSERT_TRUE(exe.has_value());
  // The expected ending is the name of the test program, so renaming its build target breaks this
  // line.
  EXPECT_TRUE(exe->ends_with("/os_services")) << *exe;
  const std::string temp = qf::os::temp_dir();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.front(), '/');
}

}  // namespace
