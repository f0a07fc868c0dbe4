/*
 * Compares addresses by their parsed parts rather than their text, so the text overload parses
 * both sides and leaves the decision to the Url overload.
 */
#include "origin.hpp"

#include "window_shell/types.hpp"

namespace qf::shell::detail {

bool same_origin(const url::Url& a, const url::Url& b) {
  // A default port reads as none, so https with an explicit :443 matches https without one.
  return a.scheme() == b.scheme() && a.host_type() == b.host_type() &&
         a.hostname() == b.hostname() && a.port_number() == b.port_number();
}

bool same_origin(std::string_view a, std::string_view b) {
  const auto first = url::parse(a);
  if (!first) return false;
  const auto second = url::parse(b);
  return second && same_origin(*first, *second);
}

bool is_local_origin(const url::Url& address, std::string_view asset_scheme) {
  return address.scheme() == asset_scheme && address.has_host() &&
         address.hostname() == kAssetHost && !address.port_number();
}

}  // namespace qf::shell::detail
