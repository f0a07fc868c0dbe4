// The path module: path arithmetic on this platform's paths, and its well-known directories.
#include <glib.h>

#include <filesystem>

#include "builtins/builtins.hpp"
#include "window_shell/args.hpp"

namespace qf::shell::detail::builtins {

namespace {

namespace fs = std::filesystem;

// One item that is not a text refuses the whole list, so callers never work on a partial one. An
// empty list is accepted.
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

// Works on the text alone, without touching the disk or following symbolic links. For example
// `a/b/../c/` normalises to `a/c/` and loses its last slash to become `a/c`. The size test keeps
// the root `/` whole, and an empty path becomes `.`.
std::string normal(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::string(".") : text;
}

// GLib returns null for a directory the user has not set up, and it owns the text otherwise, hence
// the copy into a string.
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
  // An unknown name ends here with the same empty value as a known user directory that is not set,
  // so path_resolve_directory reports both as unknown.
  return std::nullopt;
}

// The path a single-path command works on.
Result<std::filesystem::path> path_argument(const Invocation& call) {
  auto path = args::required_string(call, "path");
  if (!path) return std::unexpected(path.error());
  return std::filesystem::path(*path);
}

Answer joined(const Invocation& call, fs::path start) {
  auto parts = path_list(call);
  if (!parts) return std::unexpected(parts.error());
  // Appending an absolute part discards what came before it: `a`, `/b`, `c` gives `/b/c`. Empty
  // texts are appended too and can leave a trailing slash, which normal removes.
  for (const auto& part : *parts) start /= part;
  return normal(start);
}

}  // namespace

// Starts from an empty path, so relative parts give a relative result and an empty list gives `.`.
Answer path_join(BuiltinCall& call) {
  return joined(call.call, fs::path());
}

// Starts from the process's working directory, which is also the answer for an empty list. An
// absolute part replaces that start.
Answer path_resolve(BuiltinCall& call) {
  return joined(call.call, fs::current_path());
}

Answer path_resolve_directory(BuiltinCall& call) {
  auto name = args::required_string(call.call, "directory");
  if (!name) return std::unexpected(name.error());
  auto sub = args::optional_string(call.call, "path");
  if (!sub) return std::unexpected(sub.error());
  auto dir = well_known_directory(*name, call.app.config.package.identifier);
  if (!dir) return std::unexpected(call.call.command + ": unknown directory " + *name);
  fs::path result(*dir);
  if (sub->has_value()) result /= **sub;
  return normal(result);
}

Answer path_normalize(BuiltinCall& call) {
  auto p = path_argument(call.call);
  if (!p) return std::unexpected(p.error());
  return normal(*p);
}

// Judges the path as given, without normalising it or checking that it exists.
Answer path_is_absolute(BuiltinCall& call) {
  auto p = path_argument(call.call);
  if (!p) return std::unexpected(p.error());
  return p->is_absolute();
}

Answer path_dirname(BuiltinCall& call) {
  auto p = path_argument(call.call);
  if (!p) return std::unexpected(p.error());
  // Normalising first drops a trailing slash, so `/a/b/` gives `/a` and not `/a/b`. A bare name
  // such as `file` has an empty parent and gives `.`, while the root is its own parent.
  fs::path parent = fs::path(normal(*p)).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

Answer path_extname(BuiltinCall& call) {
  auto p = path_argument(call.call);
  if (!p) return std::unexpected(p.error());
  // Only the part from the last dot counts: `a.tar.gz` gives `gz`. A name whose only dot comes
  // first, like `.profile`, has no extension and is an error, whereas `name.` gives an empty text.
  // The check for empty also keeps substr(1) within range.
  std::string ext = fs::path(normal(*p)).extension().string();
  if (ext.empty()) return std::unexpected(call.call.command + ": the path has no extension");
  return ext.substr(1);
}

Answer path_basename(BuiltinCall& call) {
  auto p = path_argument(call.call);
  if (!p) return std::unexpected(p.error());
  std::string base = fs::path(normal(*p)).filename().string();
  auto ext = args::optional_string(call.call, "ext");
  if (!ext) return std::unexpected(ext.error());
  // `ext` is cut as a plain ending, dot included only if the caller wrote it: from `notes.txt`,
  // `.txt` leaves `notes` and `txt` leaves `notes.`. The base must be longer than the ending, so
  // `.txt` with `.txt` stays whole and a name is never cut to nothing.
  if (ext->has_value() && !(*ext)->empty() && base.size() > (*ext)->size() &&
      base.ends_with(**ext)) {
    base.resize(base.size() - (*ext)->size());
  }
  return base;
}

}  // namespace qf::shell::detail::builtins
