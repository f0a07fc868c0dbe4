/*
 * Checks the application's built-in identity, package data, embedded page and window icon against
 * literal values. Each test builds what it needs anew, so no state passes between them. Two
 * helpers turn raw data into something comparable: one cuts the identifier into segments, the
 * other unpacks the Brotli page.
 */
#include "context/app_context.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/settings.hpp"

namespace qf::context {
namespace {

// Keeps empty parts: "a..b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    // With no separator left, the count is far larger than the rest of the text, and substr cuts
    // it to the end.
    parts.emplace_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Gives an empty string when the data is damaged or unpacks to more than 64 KiB, so the size check
// in the test then fails.
std::string decompress(std::span<const unsigned char> brotli) {
  std::string out(64 * 1024, '\0');
  // Goes in as the room available and comes back as the number of bytes written.
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(brotli.size(), brotli.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return {};
  out.resize(size);
  return out;
}

TEST(AppContext, ProductIdentity) {
  const auto context = build_app_context(embedded_assets());
  EXPECT_EQ(context.product_name, "Morvek-quorafen");
  EXPECT_EQ(context.version, "1.0.0");
  EXPECT_EQ(context.identifier, std::string(kReverseDomain) + ".desktop.quorafen");
  EXPECT_EQ(context.frontend_dist, "../dist-stub");
  EXPECT_TRUE(context.global_page_api);
  const std::vector<std::string> icons = {"desktop-icons/32x32.png", "desktop-icons/128x128.png",
                                          "desktop-icons/128x128@2x.png", "desktop-icons/icon.png",
                                          "desktop-icons/icon.ico"};
  // Compares whole lists, so a changed order fails as well as a changed name.
  EXPECT_EQ(context.icons, icons);
}

TEST(AppContext, InstallerLanguageKeyParts) {
  // The key is "Software\<second segment of the identifier>\<product name>": no publisher.
  const auto context = build_app_context(embedded_assets());
  EXPECT_FALSE(context.publisher.has_value());
  const auto segments = split(context.identifier, '.');
  // Must end the test when it fails, since the next line reads the second segment.
  ASSERT_GE(segments.size(), 2U);
  EXPECT_EQ(segments[1], "morvek");
  EXPECT_EQ(context.product_name, "Morvek-quorafen");
}

TEST(AppContext, PackageInformation) {
  const auto context = build_app_context(embedded_assets());
  const auto& package = context.package;
  EXPECT_EQ(package.name, "Morvek-quorafen");
  // The same "1.0.0" as the context's version text, here split into numbers with nothing after
  // them.
  EXPECT_EQ(package.version.major, 1U);
  EXPECT_EQ(package.version.minor, 0U);
  EXPECT_EQ(package.version.patch, 0U);
  EXPECT_TRUE(package.version.pre_release.empty());
  EXPECT_TRUE(package.version.build.empty());
  EXPECT_EQ(package.authors, "Morvek");
  EXPECT_EQ(package.description, "Morvek desktop standalone — quorafen");
  EXPECT_EQ(package.module_name, "morvek_quorafen");
}

TEST(AppContext, EmbeddedPlaceholderPage) {
  const auto assets = embedded_assets();
  ASSERT_EQ(assets.size(), 1U);
  EXPECT_EQ(assets[0].path, "/index.html");
  EXPECT_EQ(assets[0].mime_type, "text/html");
  // The stored form must be smaller than the 472 bytes it unpacks to, which shows that the page
  // really is held compressed.
  EXPECT_LT(assets[0].brotli.size(), 472U);

  const std::string page = decompress(assets[0].brotli);
  EXPECT_EQ(page.size(), 472U);
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<!--")) << page;
  EXPECT_NE(page.find("<html><body></body></html>"), std::string::npos) << page;
  RecordProperty("compressed_bytes", std::to_string(assets[0].brotli.size()));
}

TEST(AppContext, DefaultWindowIconIsTheProductIcon) {
  const auto icon = default_window_icon();
  // 16 by 16 pixels of 4 bytes each make 1024. The check comes before the lambda is used, as
  // subspan has no defined result past the end.
  ASSERT_EQ(icon.size(), 1024U);
  const auto pixel = [&icon](std::size_t x, std::size_t y) {
    // Rows follow one another from the top: pixel (8, 1) starts at byte (16 + 8) * 4 = 96. Within
    // a pixel, index 0 is red, 1 green and 3 alpha.
    return icon.subspan((y * 16 + x) * 4, 4);
  };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "rounded corner";
  EXPECT_EQ(pixel(8, 1)[3], 255) << "green square";
  EXPECT_GT(pixel(8, 1)[1], pixel(8, 1)[0]) << "green";
  EXPECT_EQ(pixel(6, 3)[0], 255) << "white letter";
}

}  // namespace
}  // namespace qf::context
