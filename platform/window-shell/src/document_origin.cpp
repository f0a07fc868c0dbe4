/*
 * Splits both URLs with GLib into scheme, lower-cased host and port, and compares the three; a
 * parse failure on either side means no match.
 */
#include "document_origin.hpp"

#include <glib.h>

#include <memory>
#include <optional>
#include <string>

#include "gobject_ptr.hpp"

namespace qf::shell::detail {

namespace {

struct GUriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriDeleter>;

struct Origin {
  std::string scheme;
  std::string host;
  // GLib also reports -1 for a URL with no port, so two such URLs agree here.
  int port = -1;
};

std::optional<Origin> origin_of(std::string_view url) {
  const std::string text(url);
  // Scheme normalisation fills in the default port of the schemes GLib knows.
  GUriPtr uri(g_uri_parse(
      text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
      nullptr));
  if (!uri) return std::nullopt;
  Origin origin;
  origin.scheme = g_uri_get_scheme(uri.get());
  if (const char* host = g_uri_get_host(uri.get())) {
    origin.host = GCharPtr(g_ascii_strdown(host, -1)).get();
  }
  origin.port = g_uri_get_port(uri.get());
  return origin;
}

}  // namespace

bool same_origin(std::string_view a, std::string_view b) {
  auto first = origin_of(a);
  auto second = origin_of(b);
  return first && second && first->scheme == second->scheme && first->host == second->host &&
         first->port == second->port;
}

}  // namespace qf::shell::detail
