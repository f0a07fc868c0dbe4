/*
 * Creates the web context on a data manager with data and cache directories named for this
 * application, keeps cookies in a file there and registers the asset scheme before handing the
 * context over.
 */
#include "web_context.hpp"

#include <glib/gstdio.h>

#include "asset_scheme.hpp"
#include "owned.hpp"

namespace qf::shell::detail {

WebKitWebContext* make_web_context(const ShellConfig& config) {
  const std::string& identifier = config.package.identifier;
  // An empty identifier would put the files straight into the user's shared base directories, so
  // the asset scheme names the folder instead.
  const std::string name = identifier.empty() ? config.names.asset_scheme : identifier;
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), name.c_str(), nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), name.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  // Cookies, storage and the cache are the user's alone.
  for (const char* dir : {data_dir.get(), cache_dir.get()}) {
    g_mkdir_with_parents(dir, 0700);
    // g_mkdir_with_parents leaves the mode of an existing directory alone, so the chmod narrows
    // that one too.
    g_chmod(dir, 0700);
  }
  GCharPtr cookie_file(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookie_file.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
  register_asset_scheme(context, config.names.asset_scheme, config.assets);
  return context;
}

}  // namespace qf::shell::detail
