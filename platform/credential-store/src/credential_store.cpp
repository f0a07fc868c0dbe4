#include "credential_store/credential_store.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <strings.h>

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "gobject_owner.hpp"
#include "no_prompt_service.hpp"

namespace qf::credstore {
namespace {

StoreError error_of(StoreErrorKind kind, std::string text) {
  return {kind, std::move(text)};
}

std::string describe(const GError* error) {
  return std::string(g_quark_to_string(error->domain)) + " " + std::to_string(error->code) + ": " +
         error->message;
}

// A service that is absent, silent, locked or would need a prompt is no access; anything else
// the service answered is a platform failure.
StoreError classify(const GError* error) {
  if (error->domain == prompt_refused_quark()) {
    return error_of(StoreErrorKind::NoAccess,
                    "no access to the credential store: " + std::string(error->message));
  }
  bool no_access = false;
  if (error->domain == G_DBUS_ERROR) {
    static constexpr std::array kAbsent{
        G_DBUS_ERROR_SERVICE_UNKNOWN, G_DBUS_ERROR_NAME_HAS_NO_OWNER, G_DBUS_ERROR_NO_REPLY,
        G_DBUS_ERROR_TIMEOUT,         G_DBUS_ERROR_TIMED_OUT,         G_DBUS_ERROR_DISCONNECTED,
        G_DBUS_ERROR_NO_SERVER,       G_DBUS_ERROR_SPAWN_FAILED};
    for (const auto code : kAbsent) {
      no_access = no_access || error->code == code;
    }
  } else if (error->domain == G_IO_ERROR) {
    no_access = error->code == G_IO_ERROR_TIMED_OUT || error->code == G_IO_ERROR_CLOSED;
  }
  if (g_dbus_error_is_remote_error(error)) {
    gchar* name = g_dbus_error_get_remote_error(error);
    no_access = no_access || g_strcmp0(name, "org.freedesktop.Secret.Error.IsLocked") == 0;
    g_free(name);
  }
  if (no_access) {
    return error_of(StoreErrorKind::NoAccess,
                    "no access to the credential store: " + describe(error));
  }
  return error_of(StoreErrorKind::PlatformFailure, "credential store failure: " + describe(error));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    std::size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (size - i <= extra) {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char next = bytes[i + k];
      const unsigned char lo = k == 1 ? low : 0x80;
      const unsigned char hi = k == 1 ? high : 0xBF;
      if (next < lo || next > hi) {
        return false;
      }
    }
    i += extra + 1;
  }
  return true;
}

// The item form of the family: schema named after the service, two string attributes.
SecretSchema item_schema(const Credential& credential, SecretSchemaFlags flags) {
  SecretSchema schema{};
  schema.name = credential.service().c_str();
  schema.flags = flags;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

GHashTableOwner item_attributes(const Credential& credential) {
  GHashTableOwner table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(credential.service().c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"),
                      const_cast<char*>(credential.account().c_str()));
  return table;
}

std::expected<GObjectOwner<SecretService>, StoreError> connect() {
  auto service = open_no_prompt_service();
  if (!service) {
    return std::unexpected(
        error_of(StoreErrorKind::NoAccess,
                 "no access to the credential store: " + describe(service.error().get())));
  }
  return std::move(*service);
}

// Every item of the credential, locked ones included; nothing is unlocked.
std::expected<GObjectListOwner, StoreError> find_items(SecretService* service,
                                                       const Credential& credential,
                                                       SecretSearchFlags flags) {
  // Found by the two attributes alone, whatever schema name the writer gave.
  const SecretSchema schema = item_schema(credential, SECRET_SCHEMA_DONT_MATCH_NAME);
  const GHashTableOwner attributes = item_attributes(credential);
  GError* error = nullptr;
  GList* items = secret_service_search_sync(
      service, &schema, attributes.get(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags),
      nullptr, &error);
  if (error != nullptr) {
    const GErrorOwner owner(error);
    g_list_free_full(items, g_object_unref);
    return std::unexpected(classify(owner.get()));
  }
  for (GList* node = items; node != nullptr; node = node->next) {
    limit_call_time(node->data);
  }
  return GObjectListOwner(items);
}

StoreError locked_error() {
  return error_of(StoreErrorKind::NoAccess,
                  "no access to the credential store: the collection is locked");
}

// Of several items of the credential (another shell of the family, or secret-tool, may have made
// one under another schema name), the one written last: the latest change, then the latest
// creation; on a tie the first found. Readers and writers pick the same one.
SecretItem* newest_item(GList* items) {
  SecretItem* newest = nullptr;
  for (GList* node = items; node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (newest == nullptr) {
      newest = item;
      continue;
    }
    const auto key = [](SecretItem* candidate) {
      return std::pair{secret_item_get_modified(candidate), secret_item_get_created(candidate)};
    };
    if (key(item) > key(newest)) newest = item;
  }
  return newest;
}

bool has_secret(SecretItem* item, std::string_view secret) {
  const SecretValueOwner value(secret_item_get_secret(item));
  if (!value) {
    return false;
  }
  gsize size = 0;
  const gchar* bytes = secret_value_get(value.get(), &size);
  return std::string_view(bytes, size) == secret;
}

// The item as this store writes it: the family's schema name, in the given collection.
bool is_written_form(SecretItem* item, const Credential& credential,
                     std::string_view collection_path) {
  const std::string_view path = g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy*>(item));
  if (!path.starts_with(collection_path) || path.substr(collection_path.size(), 1) != "/") {
    return false;
  }
  const GHashTableOwner attributes(secret_item_get_attributes(item));
  const auto* schema =
      static_cast<const char*>(g_hash_table_lookup(attributes.get(), "xdg:schema"));
  return schema != nullptr && credential.service() == schema;
}

// Leaves the item just written as the credential's only one. Another shell of the family, or
// secret-tool, may have stored one without the schema name (or under another); the store's own
// replacing matches the schema name too and leaves such an item beside ours, and a reader could
// find either. A removal that fails is left: readers take the newest all the same.
void remove_other_items(SecretService* service, const Credential& credential,
                        std::string_view collection_path, std::string_view secret) {
  auto items = find_items(service, credential, SECRET_SEARCH_LOAD_SECRETS);
  if (!items) {
    return;
  }
  SecretItem* written = nullptr;
  for (GList* node = items->get(); node != nullptr && written == nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (is_written_form(item, credential, collection_path) && has_secret(item, secret)) {
      written = item;
    }
  }
  if (written == nullptr) {
    return;
  }
  for (GList* node = items->get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (item != written && !secret_item_get_locked(item)) {
      static_cast<void>(secret_item_delete_sync(item, nullptr, nullptr));
    }
  }
}

}  // namespace

Credential::Credential(std::string service, std::string account)
    : service_(std::move(service)),
      account_(std::move(account)),
      label_(account_ + "." + service_) {}

std::expected<Credential, StoreError> open_credential(std::string_view service,
                                                      std::string_view account) {
  if (account.size() > kMaxAccountBytes) {
    return std::unexpected(error_of(StoreErrorKind::TooLong, "credential account name too long"));
  }
  const std::size_t label_size = account.size() + 1 + service.size();
  if (service.empty() || label_size > kMaxLabelBytes) {
    return std::unexpected(
        error_of(StoreErrorKind::TooLong, "credential service name empty or too long"));
  }
  return Credential(std::string(service), std::string(account));
}

std::expected<std::optional<std::string>, StoreError> read_secret(const Credential& credential) {
  auto service = connect();
  if (!service) {
    return std::unexpected(std::move(service.error()));
  }
  auto items = find_items(service->get(), credential, SECRET_SEARCH_LOAD_SECRETS);
  if (!items) {
    return std::unexpected(std::move(items.error()));
  }
  if (items->get() == nullptr) {
    return std::optional<std::string>();
  }
  SecretItem* item = newest_item(items->get());
  if (secret_item_get_locked(item)) {
    return std::unexpected(locked_error());
  }
  SecretValueOwner value(secret_item_get_secret(item));
  if (!value) {
    GError* error = nullptr;
    if (!secret_item_load_secret_sync(item, nullptr, &error)) {
      const GErrorOwner owner(error);
      return std::unexpected(classify(owner.get()));
    }
    value.reset(secret_item_get_secret(item));
  }
  if (!value) {
    return std::unexpected(
        error_of(StoreErrorKind::PlatformFailure, "credential store failure: no secret returned"));
  }
  gsize size = 0;
  const gchar* bytes = secret_value_get(value.get(), &size);
  if (!is_utf8(bytes, size)) {
    return std::unexpected(
        error_of(StoreErrorKind::BadEncoding, "the stored secret is not UTF-8 text"));
  }
  return std::optional<std::string>(std::string(bytes, size));
}

std::expected<void, StoreError> write_secret(const Credential& credential,
                                             std::string_view secret) {
  if (secret.size() > kMaxSecretBytes) {
    return std::unexpected(error_of(StoreErrorKind::TooLong, "secret too long for the store"));
  }
  if (!is_utf8(secret.data(), secret.size())) {
    return std::unexpected(error_of(StoreErrorKind::BadEncoding, "the secret is not UTF-8 text"));
  }
  auto service = connect();
  if (!service) {
    return std::unexpected(std::move(service.error()));
  }
  GError* error = nullptr;
  GObjectOwner<SecretCollection> collection(secret_collection_for_alias_sync(
      service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  if (error != nullptr) {
    const GErrorOwner owner(error);
    return std::unexpected(classify(owner.get()));
  }
  if (!collection) {
    // Creating the default collection would ask for a password.
    return std::unexpected(error_of(StoreErrorKind::NoAccess,
                                    "no access to the credential store: no default collection"));
  }
  limit_call_time(collection.get());
  if (secret_collection_get_locked(collection.get())) {
    return std::unexpected(locked_error());
  }
  const SecretValueOwner value(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  const SecretSchema schema = item_schema(credential, SECRET_SCHEMA_NONE);
  const GHashTableOwner attributes = item_attributes(credential);
  const gchar* path = g_dbus_proxy_get_object_path(reinterpret_cast<GDBusProxy*>(collection.get()));
  if (!secret_service_store_sync(service->get(), &schema, attributes.get(), path,
                                 credential.label().c_str(), value.get(), nullptr, &error)) {
    const GErrorOwner owner(error);
    return std::unexpected(classify(owner.get()));
  }
  // Stored first and the others removed after: a reader never finds no entry meanwhile.
  remove_other_items(service->get(), credential, path, secret);
  return {};
}

std::expected<void, StoreError> delete_secret(const Credential& credential) {
  auto service = connect();
  if (!service) {
    return std::unexpected(std::move(service.error()));
  }
  auto items = find_items(service->get(), credential, SECRET_SEARCH_NONE);
  if (!items) {
    return std::unexpected(std::move(items.error()));
  }
  for (GList* node = items->get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    if (secret_item_get_locked(item)) {
      return std::unexpected(locked_error());
    }
    GError* error = nullptr;
    if (!secret_item_delete_sync(item, nullptr, &error)) {
      const GErrorOwner owner(error);
      return std::unexpected(classify(owner.get()));
    }
  }
  return {};
}

void wipe_secret(std::string& secret) noexcept {
  if (!secret.empty()) {
    explicit_bzero(secret.data(), secret.size());
  }
  secret.clear();
}

}  // namespace qf::credstore
