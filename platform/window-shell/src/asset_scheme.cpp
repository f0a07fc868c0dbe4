#include "asset_scheme.hpp"

#include <string>

#include "brotli.hpp"
#include "gobject_ptr.hpp"

namespace qf::shell::detail {

namespace {

struct AssetTable {
  std::vector<Asset> assets;

  const Asset* find(std::string_view path) const {
    if (path.empty() || path == "/") path = "/index.html";
    for (const auto& asset : assets) {
      if (asset.path == path) return &asset;
    }
    return nullptr;
  }
};

// Fetches from pages read the type from the headers, not from the response's content type alone.
void set_content_type(WebKitURISchemeResponse* response, const std::string& type) {
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
}

void finish_with_text(WebKitURISchemeRequest* request, int status, const char* reason,
                      const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  set_content_type(response.get(), "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* table = static_cast<const AssetTable*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  std::string host =
      parsed != nullptr && g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "";
  std::string path = parsed != nullptr ? g_uri_get_path(parsed) : "";
  if (parsed != nullptr) g_uri_unref(parsed);

  if (host != kAssetHost) {
    finish_with_text(request, 404, "Not Found", "no such asset host: " + host);
    return;
  }
  const Asset* asset = table->find(path);
  if (asset == nullptr) {
    finish_with_text(request, 404, "Not Found", "no such asset: " + path);
    return;
  }
  auto body = brotli_decompress(asset->brotli);
  if (!body) {
    GError* failure = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "asset %s: %s",
                                  asset->path.c_str(), body.error().c_str());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
    return;
  }
  auto* owned = new std::vector<unsigned char>(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, owned);
  auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  set_content_type(response.get(), asset->mime_type);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::vector<Asset> assets) {
  const std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve,
                                         new AssetTable{std::move(assets)},
                                         [](gpointer p) { delete static_cast<AssetTable*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

bool is_asset_origin(std::string_view url) {
  std::string text(url);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool local = scheme != nullptr && host != nullptr &&
               g_ascii_strcasecmp(scheme, std::string(kAssetScheme).c_str()) == 0 &&
               g_ascii_strcasecmp(host, std::string(kAssetHost).c_str()) == 0 &&
               g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return local;
}

}  // namespace qf::shell::detail
