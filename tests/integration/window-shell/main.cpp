// The window shell's tests open real windows: each test runs a shell of its own. Website data
// goes to a private directory of this run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

int main(int argc, char** argv) {
  char dir[] = "/tmp/qf-shell-test.XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 2;
  const std::string base = dir;
  ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int code = RUN_ALL_TESTS();
  std::string remove = "rm -rf '" + base + "'";
  (void)std::system(remove.c_str());
  return code;
}
