#pragma once
// One generic credential (a secret text under a service and an account name) in the user's
// credential store: the Secret Service's default collection. No operation ever asks the user to
// unlock anything: a store that would need a prompt counts as not accessible.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qf::credstore {

enum class StoreErrorKind : std::uint8_t {
  NoAccess,         // no Secret Service, or its collection is locked
  PlatformFailure,  // the Secret Service answered with another error
  BadEncoding,      // the stored secret is not UTF-8 text
  TooLong,          // an attribute or the secret is longer than its limit
};

// The text names the kind and the store's own error; it never holds a secret.
struct StoreError {
  StoreErrorKind kind;
  std::string text;
};

// Limits of the family's credential form, checked before the store is called.
inline constexpr std::size_t kMaxSecretBytes = 1280;
inline constexpr std::size_t kMaxAccountBytes = 513;
inline constexpr std::size_t kMaxLabelBytes = 32767;

// The handle of one credential entry; touches no stored data.
class Credential {
 public:
  [[nodiscard]] const std::string& service() const { return service_; }
  [[nodiscard]] const std::string& account() const { return account_; }
  // "<account>.<service>", the entry's label.
  [[nodiscard]] const std::string& label() const { return label_; }

 private:
  friend std::expected<Credential, StoreError> open_credential(std::string_view service,
                                                               std::string_view account);
  Credential(std::string service, std::string account);
  std::string service_;
  std::string account_;
  std::string label_;
};

// Fails only when a limit is broken.
[[nodiscard]] std::expected<Credential, StoreError> open_credential(std::string_view service,
                                                                    std::string_view account);

// The stored secret, or nullopt when there is no entry. The entry is found by its service and
// account alone, whatever schema name its writer gave; of several, the one changed last. The
// caller wipes the text after use (wipe_secret).
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> read_secret(
    const Credential& credential);

// Creates the entry or replaces its secret; afterwards the credential has this one item, in the
// family's form, however many another program left.
[[nodiscard]] std::expected<void, StoreError> write_secret(const Credential& credential,
                                                           std::string_view secret);

// A missing entry counts as deleted.
[[nodiscard]] std::expected<void, StoreError> delete_secret(const Credential& credential);

// Overwrites the text's bytes with zeros and empties it.
void wipe_secret(std::string& secret) noexcept;

}  // namespace qf::credstore
