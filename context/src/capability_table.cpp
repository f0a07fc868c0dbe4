#include <algorithm>
#include <optional>

#include "capability_table_impl.hpp"
#include "url/url.hpp"

namespace qf::context {

namespace {

// The calling page. Whether it is local is the window shell's one rule; a remote page's URL is
// parsed at most once, and only when a grant's labels match.
class Caller {
 public:
  Caller(std::string_view window_label, std::string_view webview_label,
         const shell::CallOrigin& origin)
      : window_label_(window_label), webview_label_(webview_label), origin_(origin) {}

  [[nodiscard]] std::string_view window_label() const { return window_label_; }
  [[nodiscard]] std::string_view webview_label() const { return webview_label_; }

  // Local: served from the window shell's own embedded-asset origin.
  [[nodiscard]] bool local() const { return origin_.local; }
  // The remote page's URL; null for a local page or a URL that does not parse.
  [[nodiscard]] const url::Url* remote_url() {
    if (origin_.local) return nullptr;
    if (!resolved_) {
      resolved_ = true;
      if (auto parsed = url::parse(origin_.url)) url_ = std::move(*parsed);
    }
    return url_ ? &*url_ : nullptr;
  }

 private:
  std::string_view window_label_;
  std::string_view webview_label_;
  const shell::CallOrigin& origin_;
  bool resolved_ = false;
  std::optional<url::Url> url_;
};

bool any_label_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const LabelPattern& pattern) { return pattern.matches(label); });
}

bool grant_matches(const Grant& grant, Caller& caller) {
  const bool label = any_label_matches(grant.window_labels, caller.window_label()) ||
                     any_label_matches(grant.webview_labels, caller.webview_label());
  if (!label) return false;
  if (!grant.remote) return caller.local();
  const url::Url* url = caller.remote_url();
  return url != nullptr && grant.remote->matches(*url);
}

bool any_grant_matches(const std::vector<Grant>* grants, Caller& caller) {
  return grants != nullptr &&
         std::any_of(grants->begin(), grants->end(),
                     [&caller](const Grant& grant) { return grant_matches(grant, caller); });
}

const std::vector<Grant>* find(const GrantMap& grants, std::string_view key) {
  const auto entry = grants.find(key);
  return entry == grants.end() ? nullptr : &entry->second;
}

}  // namespace

CapabilityTable::CapabilityTable(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CapabilityTable::~CapabilityTable() = default;

bool CapabilityTable::allowed(std::string_view command_key, std::string_view window_label,
                              std::string_view webview_label,
                              const shell::CallOrigin& origin) const {
  // Denied grants first, then the allowed ones; a key in neither map is refused.
  Caller caller(window_label, webview_label, origin);
  if (any_grant_matches(find(impl_->denied, command_key), caller)) return false;
  return any_grant_matches(find(impl_->allowed, command_key), caller);
}

std::size_t CapabilityTable::allowed_key_count() const {
  return impl_->allowed.size();
}

const std::vector<PermissionManifest>& CapabilityTable::manifests() const {
  return impl_->manifests;
}

}  // namespace qf::context
