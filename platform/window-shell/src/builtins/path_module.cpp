// The path module: path arithmetic on this platform's paths, and its well-known directories.
#include <glib.h>

#include <filesystem>

#include "builtins/builtins.hpp"
#include "window_shell/args.hpp"

namespace qf::shell::detail::builtins {

namespace {

namespace fs = std::filesystem;

Result<std::vector<std::string>> path_list(const Invocation& call) {
  auto it = call.args.find("paths");
  if (it == call.args.end() || !it->is_array()) {
    return std::unexpected("command " + call.command +
                           ": argument `paths` must be a list of texts");
  }
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) {
      return std::unexpected("command " + call.command +
                             ": argument `paths` must be a list of texts");
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::string normal(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::string(".") : text;
}

std::optional<std::string> user_dir(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  return dir ? std::optional<std::string>(dir) : std::nullopt;
}

// Directory names as pages give them.
std::optional<std::string> well_known_directory(const std::string& name,
                                                const std::string& identifier) {
  const auto app_dir = [&identifier](const char* base) {
    return (fs::path(base) / identifier).string();
  };
  if (name == "home") return g_get_home_dir();
  if (name == "temp") return g_get_tmp_dir();
  if (name == "data" || name == "local_data") return g_get_user_data_dir();
  if (name == "config") return g_get_user_config_dir();
  if (name == "cache") return g_get_user_cache_dir();
  if (name == "runtime") return g_get_user_runtime_dir();
  if (name == "app_data" || name == "app_local_data") return app_dir(g_get_user_data_dir());
  if (name == "app_config") return app_dir(g_get_user_config_dir());
  if (name == "app_cache") return app_dir(g_get_user_cache_dir());
  if (name == "desktop") return user_dir(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return user_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "download") return user_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "audio") return user_dir(G_USER_DIRECTORY_MUSIC);
  if (name == "picture") return user_dir(G_USER_DIRECTORY_PICTURES);
  if (name == "video") return user_dir(G_USER_DIRECTORY_VIDEOS);
  if (name == "template") return user_dir(G_USER_DIRECTORY_TEMPLATES);
  if (name == "public") return user_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
  return std::nullopt;
}

}  // namespace

void run_path(AppState& app, Invocation& call, std::string_view command) {
  auto& reply = call.responder;
  if (command == "join" || command == "resolve") {
    auto parts = path_list(call);
    if (!parts) return reply.reject(parts.error());
    fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
    for (const auto& part : *parts) joined /= part;
    return reply.resolve(normal(joined));
  }
  if (command == "resolve_directory") {
    auto name = args::required_string(call, "directory");
    if (!name) return reply.reject(name.error());
    auto sub = args::optional_string(call, "path");
    if (!sub) return reply.reject(sub.error());
    auto dir = well_known_directory(*name, app.config.package.identifier);
    if (!dir) return reply.reject(call.command + ": unknown directory " + *name);
    fs::path result(*dir);
    if (sub->has_value()) result /= **sub;
    return reply.resolve(normal(result));
  }
  auto path = args::required_string(call, "path");
  if (!path) return reply.reject(path.error());
  const fs::path p(*path);
  if (command == "normalize") return reply.resolve(normal(p));
  if (command == "is_absolute") return reply.resolve(p.is_absolute());
  if (command == "dirname") {
    fs::path parent = fs::path(normal(p)).parent_path();
    return reply.resolve(parent.empty() ? std::string(".") : parent.string());
  }
  if (command == "extname") {
    std::string ext = fs::path(normal(p)).extension().string();
    if (ext.empty()) return reply.reject(call.command + ": the path has no extension");
    return reply.resolve(ext.substr(1));
  }
  if (command == "basename") {
    std::string base = fs::path(normal(p)).filename().string();
    auto ext = args::optional_string(call, "ext");
    if (!ext) return reply.reject(ext.error());
    if (ext->has_value() && !(*ext)->empty() && base.size() > (*ext)->size() &&
        base.ends_with(**ext)) {
      base.resize(base.size() - (*ext)->size());
    }
    return reply.resolve(base);
  }
  reply.reject(not_offered(call));
}

}  // namespace qf::shell::detail::builtins
