#include "asset_scheme.hpp"

#include <string>

#include "brotli.hpp"
#include "origin.hpp"
#include "owned.hpp"
#include "url/url.hpp"

namespace qf::shell::detail {

namespace {

struct AssetTable {
  std::string scheme;
  std::vector<Asset> assets;

  // By the path as the URL parser writes it, on the local origin only.
  const Asset* find(const char* uri) const {
    const auto address = url::parse(uri != nullptr ? uri : "");
    if (!address || !is_local_origin(*address, scheme)) return nullptr;
    std::string path = address->pathname();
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

void finish(WebKitURISchemeRequest* request, GBytesPtr body, int status, const char* reason,
            const std::string& type) {
  auto size = static_cast<gint64>(g_bytes_get_size(body.get()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  set_content_type(response.get(), type);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* table = static_cast<const AssetTable*>(data);
  const Asset* asset = table->find(webkit_uri_scheme_request_get_uri(request));
  if (asset == nullptr) {
    // A fixed text: nothing of the address is echoed back.
    static constexpr std::string_view kNotFound = "not found";
    finish(request, GBytesPtr(g_bytes_new_static(kNotFound.data(), kNotFound.size())), 404,
           "Not Found", "text/plain; charset=utf-8");
    return;
  }
  auto body = brotli_decompress(asset->brotli);
  if (!body) {
    GErrorPtr failure(g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "asset %s: %s",
                                  asset->path.c_str(), body.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, failure.get());
    return;
  }
  auto* owned = new std::vector<unsigned char>(std::move(*body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, owned));
  finish(request, std::move(bytes), 200, "OK", asset->mime_type);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const std::string& scheme,
                           std::vector<Asset> assets) {
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve,
                                         new AssetTable{scheme, std::move(assets)},
                                         [](gpointer p) { delete static_cast<AssetTable*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Display-isolated: only pages of the scheme itself may load or open its addresses, so a remote
  // page cannot reach the origin that may call every command.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qf::shell::detail
