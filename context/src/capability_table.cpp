#include <algorithm>

#include "capability_table_impl.hpp"
#include "url/url.hpp"

namespace qf::context {

namespace {

struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  bool local = false;
  const url::Url* url = nullptr;  // null when the document's URL does not parse
};

bool on_asset_origin(const url::Url& url) {
  return url.scheme() == shell::kAssetScheme && url.hostname() == shell::kAssetHost;
}

bool any_label_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const LabelPattern& pattern) { return pattern.matches(label); });
}

bool grant_matches(const Grant& grant, const Caller& caller) {
  const bool context =
      grant.remote ? !caller.local && caller.url != nullptr && grant.remote->matches(*caller.url)
                   : caller.local;
  return context && (any_label_matches(grant.window_labels, caller.window_label) ||
                     any_label_matches(grant.webview_labels, caller.webview_label));
}

bool any_grant_matches(const GrantMap& grants, std::string_view key, const Caller& caller) {
  const auto entry = grants.find(key);
  if (entry == grants.end()) return false;
  return std::any_of(entry->second.begin(), entry->second.end(),
                     [&caller](const Grant& grant) { return grant_matches(grant, caller); });
}

}  // namespace

CapabilityTable::CapabilityTable(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CapabilityTable::~CapabilityTable() = default;

bool CapabilityTable::allowed(std::string_view command_key, std::string_view window_label,
                              std::string_view webview_label,
                              const shell::CallOrigin& origin) const {
  const auto parsed = url::parse(origin.url);
  Caller caller{window_label, webview_label, false, parsed ? &*parsed : nullptr};
  caller.local = origin.local || (caller.url != nullptr && on_asset_origin(*caller.url));

  if (any_grant_matches(impl_->denied, command_key, caller)) return false;
  return any_grant_matches(impl_->allowed, command_key, caller);
}

std::size_t CapabilityTable::allowed_key_count() const {
  return impl_->allowed.size();
}

const std::vector<PermissionManifest>& CapabilityTable::manifests() const {
  return impl_->manifests;
}

}  // namespace qf::context
