/*
 * Supplies the shell under test with its pages and an icon. Each asset joins a request path to a
 * span over an embedded array and a content type, so the list copies no page data. A new page
 * needs its generated header included here and an entry in the list.
 */
#include "test_assets.hpp"

#include <array>

#include "shell_asset_args_html.hpp"
#include "shell_asset_child_html.hpp"
#include "shell_asset_data_txt.hpp"
#include "shell_asset_events_html.hpp"
#include "shell_asset_frame_html.hpp"
#include "shell_asset_history_html.hpp"
#include "shell_asset_invoke_html.hpp"
#include "shell_asset_leave_html.hpp"
#include "shell_asset_scheme_html.hpp"
#include "shell_asset_storage_html.hpp"

namespace qf::shell::testing {

std::vector<Asset> test_assets() {
  const auto bytes = [](const unsigned char* data, std::size_t size) {
    return std::span<const unsigned char>(data, size);
  };
  const std::string html = "text/html";
  return {
      {"/invoke.html", bytes(shell_asset_invoke_html, shell_asset_invoke_html_size), html},
      {"/args.html", bytes(shell_asset_args_html, shell_asset_args_html_size), html},
      {"/frame.html", bytes(shell_asset_frame_html, shell_asset_frame_html_size), html},
      {"/child.html", bytes(shell_asset_child_html, shell_asset_child_html_size), html},
      {"/events.html", bytes(shell_asset_events_html, shell_asset_events_html_size), html},
      {"/history.html", bytes(shell_asset_history_html, shell_asset_history_html_size), html},
      {"/storage.html", bytes(shell_asset_storage_html, shell_asset_storage_html_size), html},
      {"/leave.html", bytes(shell_asset_leave_html, shell_asset_leave_html_size), html},
      {"/scheme.html", bytes(shell_asset_scheme_html, shell_asset_scheme_html_size), html},
      {"/data.txt", bytes(shell_asset_data_txt, shell_asset_data_txt_size),
       "text/plain; charset=utf-8"},
  };
}

std::span<const unsigned char> test_icon() {
  // Static, so the returned span stays valid after the call; it is filled once, with 16 x 16
  // opaque pixels of four bytes, 1024 bytes in all.
  static const auto pixels = [] {
    std::array<unsigned char, 16 * 16 * 4> rgba{};
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = 0x2f;
      rgba[i + 1] = 0x8f;
      rgba[i + 2] = 0x5b;
      rgba[i + 3] = 0xff;
    }
    return rgba;
  }();
  return pixels;
}

}  // namespace qf::shell::testing
