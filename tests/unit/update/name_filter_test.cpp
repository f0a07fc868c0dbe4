/*
 * Runs installer names through filter_installer_name, comparing either the cleaned name or the
 * exact error text, and then checks how installer_kind_of reads endings. The rows also fix an
 * order of work: the last path part is taken, unwanted characters and outer dots are removed, and
 * the ending is judged on what remains.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/update_files.hpp"

namespace qf::app {
namespace {

struct NameCase {
  std::string filename;
  std::string expected;  // the kept name, or the error text
  bool ok;
};

class NameFilter : public testing::TestWithParam<NameCase> {};

TEST_P(NameFilter, KeepsTheLastPartsSafeCharacters) {
  const auto& c = GetParam();
  auto name = filter_installer_name(c.filename);
  if (c.ok) {
    ASSERT_TRUE(name.has_value()) << name.error();
    EXPECT_EQ(*name, c.expected);
  } else {
    // On an unexpected success the message shows the name that was let through.
    ASSERT_FALSE(name.has_value()) << *name;
    EXPECT_EQ(name.error(), c.expected);
  }
}

const std::string k124(124, 'a');

// Slash and backslash both separate parts, whatever the platform. A hyphen is a kept character, so
// "setup.e-xe" really ends in "e-xe" and is refused, while "setup.ex e" loses its space and
// becomes an exe.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFilter,
    testing::Values(
        NameCase{"C:\\Users\\me\\Downloads\\Quorafen Setup.EXE", "QuorafenSetup.EXE", true},
        NameCase{"https://app.morvek.example/dl/quorafen-1.0.1.msi", "quorafen-1.0.1.msi", true},
        NameCase{"mixed/\\last.deb", "last.deb", true},
        NameCase{"Quorafen.AppImage", "Quorafen.AppImage", true},
        NameCase{"x.aPpImAgE", "x.aPpImAgE", true}, NameCase{"..setup.exe..", "setup.exe", true},
        NameCase{"فارسی_v1.exe", "_v1.exe", true}, NameCase{"a:b*c?.deb", "abc.deb", true},
        NameCase{k124 + ".exe", k124 + ".exe", true},                // 128 bytes
        NameCase{"a" + k124 + ".exe", "bad installer name", false},  // 129 bytes
        NameCase{"downloads/", "bad installer name", false},
        NameCase{"", "bad installer name", false}, NameCase{"...", "bad installer name", false},
        NameCase{"فارسی", "bad installer name", false},
        NameCase{".exe", "unsupported installer kind", false},  // trimmed to "exe"
        NameCase{"setup.zip", "unsupported installer kind", false},
        NameCase{"setup.exe.txt", "unsupported installer kind", false},
        NameCase{"setup.ex e", "setup.exe", true},  // the space is dropped first
        NameCase{"setup.e-xe", "unsupported installer kind", false}));

TEST(InstallerKind, ByTheLowerCasedEnding) {
  EXPECT_EQ(installer_kind_of("A.EXE"), InstallerKind::kExe);
  EXPECT_EQ(installer_kind_of("a.Msi"), InstallerKind::kMsi);
  EXPECT_EQ(installer_kind_of("a.APPIMAGE"), InstallerKind::kAppImage);
  EXPECT_EQ(installer_kind_of("a.deb"), InstallerKind::kDeb);
  // Without a dot there is no ending, which is also why ".exe", once trimmed to "exe", has no
  // kind.
  EXPECT_EQ(installer_kind_of("deb"), std::nullopt);
}

}  // namespace
}  // namespace qf::app
