/*
 * Builds an application context from the embedded assets and checks the shell configuration
 * derived from it.
 */
#include "main/shell_config.hpp"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(ShellConfig, FromTheContextWithTheFamilysNames) {
  const auto context = context::build_app_context(context::embedded_assets());
  const auto config = shell_config(context);
  EXPECT_EQ(config.names.asset_scheme, "morvek-app");
  EXPECT_EQ(config.names.page_global, "__MORVEK_SHELL__");
  // These two names only have to exist; their values are not pinned here.
  EXPECT_FALSE(config.names.message_handler.empty());
  EXPECT_FALSE(config.names.event_prefix.empty());
  EXPECT_EQ(config.package.name, "Morvek-quorafen");
  EXPECT_EQ(config.package.version, "1.0.0");
  EXPECT_EQ(config.package.authors, "Morvek");
  EXPECT_EQ(config.package.description, "Morvek desktop standalone — quorafen");
  EXPECT_EQ(config.package.identifier, context.identifier);
  ASSERT_EQ(config.assets.size(), 1U);
  EXPECT_EQ(config.assets[0].path, "/index.html");
  // 1024 bytes at four per pixel make 256 pixels.
  EXPECT_EQ(config.default_icon_rgba.size(), 1024U);
  // Compares addresses, not contents: the configuration must share the context's capabilities
  // object, and an equal copy would fail.
  EXPECT_EQ(config.permissions.get(), context.capabilities.get());
  EXPECT_TRUE(config.global_page_api);
}

}  // namespace
}  // namespace qf::app
