#pragma once
// Values shared by the window shell's interfaces.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qf::shell {

using Json = nlohmann::json;

// Every window-shell operation that can fail gives the shell's error text, which commands pass on
// to the page unchanged.
template <class T>
using Result = std::expected<T, std::string>;

// A page command's answer: the JSON value that resolves the page's promise, or the text that
// rejects it.
using Answer = Result<Json>;
using AnswerSink = std::function<void(Answer)>;

// The host of the embedded-asset origin: <asset scheme>://localhost/<path>.
inline constexpr std::string_view kAssetHost = "localhost";

struct ExternalUrl {
  std::string url;  // an absolute URL the caller has already checked
};
struct EmbeddedPage {
  std::string path;  // asset path without the leading '/', e.g. "index.html"
};

// What a new window is built from.
struct WindowDescription {
  std::string label;
  std::variant<ExternalUrl, EmbeddedPage> address;
  std::string title;
  double width = 800;  // logical inner size
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  // Run in the top frame only, at document start, after the global page API script.
  std::vector<std::string> init_scripts;
  // Loaded again when the window's web process ends; empty: the window's own address.
  std::string restart_url;
};

enum class WindowEvent : std::uint8_t {
  kFocused,
  kUnfocused,
  kMoved,
  kResized,
  kCloseRequested,
  kDestroyed
};

// A failed main-frame load, with the web error status numbers that pages and the gate page know
// (0 unknown, 1-5 certificate problems, 7 timed out, 9 aborted, 10 reset, 12 refused or
// unreachable, 13 host not resolved, 14 cancelled).
struct LoadFailure {
  int web_error_status = 0;
  std::string failing_url;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// One embedded asset: stored compressed with Brotli, served decompressed.
struct Asset {
  std::string path;  // "/index.html"
  std::span<const unsigned char> brotli;
  std::string mime_type;
};

struct PackageInfo {
  std::string name;
  std::string version;  // "1.0.0"
  std::string authors;
  std::string description;
  std::string identifier;  // "example.morvek.desktop.quorafen"
};

// Where the calling document came from: the embedded-asset origin, or a remote URL.
struct CallOrigin {
  bool local = false;
  std::string url;  // the calling document's committed URL, as the URL parser writes it
};

// The permission check the shell asks for every page call that carries the invoke key.
// The application context provides it; the shell defines only this seam.
class PermissionCheck {
 public:
  virtual ~PermissionCheck() = default;
  [[nodiscard]] virtual bool allowed(std::string_view command_key, std::string_view window_label,
                                     std::string_view webview_label,
                                     const CallOrigin& origin) const = 0;
};

}  // namespace qf::shell
