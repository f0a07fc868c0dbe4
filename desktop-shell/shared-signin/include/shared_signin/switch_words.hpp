#pragma once
// The shared sign-in switch, the sign-in result words with SigninError, and the log line form.

#include <cstdint>
#include <string_view>

namespace morvek::signin {

// Shared sign-in is on unless MORVEK_SHARED_SIGNIN, trimmed of white space, is exactly "0".
// Read anew at every call.
[[nodiscard]] bool shared_signin_enabled();

// The sign-in result words.
namespace words {
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kRefused = "refused";
inline constexpr std::string_view kOffline = "offline";
inline constexpr std::string_view kNoVault = "no-vault";
inline constexpr std::string_view kUnavailable = "unavailable";
inline constexpr std::string_view kBadReply = "bad-reply";
inline constexpr std::string_view kBadToken = "bad-token";
inline constexpr std::string_view kBadTicket = "bad-ticket";
inline constexpr std::string_view kWorker = "worker";
inline constexpr std::string_view kNo = "no";
inline constexpr std::string_view kNoRecord = "no-record";
}  // namespace words

enum class SigninErrorKind : std::uint8_t { Busy, Refused, NoVault, Other };

// The failure of a sign-in job or of sign out everywhere, reported by its result word.
class SigninError {
 public:
  [[nodiscard]] static SigninError busy() { return {SigninErrorKind::Busy, words::kBusy}; }
  [[nodiscard]] static SigninError refused() { return {SigninErrorKind::Refused, words::kRefused}; }
  [[nodiscard]] static SigninError no_vault() {
    return {SigninErrorKind::NoVault, words::kNoVault};
  }
  // One of "unavailable", "bad-reply", "bad-token" or "bad-ticket".
  [[nodiscard]] static SigninError other(std::string_view word) {
    return {SigninErrorKind::Other, word};
  }

  [[nodiscard]] SigninErrorKind kind() const { return kind_; }
  [[nodiscard]] std::string_view word() const { return word_; }
  friend bool operator==(const SigninError&, const SigninError&) = default;

 private:
  SigninError(SigninErrorKind kind, std::string_view word) : kind_(kind), word_(word) {}
  SigninErrorKind kind_;
  std::string_view word_;
};

// Writes "[morvek-signin] " + message + "\n" to standard error as one write. The message holds
// result words and fixed texts only, never a token, ticket or record text.
void signin_log(std::string_view message);

}  // namespace morvek::signin
