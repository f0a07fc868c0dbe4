#pragma once
// The three answer-reading calls behind one switch, so that tables can run every one of them.

#include <optional>
#include <string>
#include <string_view>

#include "shared_signin/net.hpp"

namespace morvek::signin::testing {

enum class ReadingCall { Ticket, ClientSession, Refresh };

inline constexpr ReadingCall kReadingCalls[] = {ReadingCall::Ticket, ReadingCall::ClientSession,
                                                ReadingCall::Refresh};

// Recognisable fake secrets: none of them may show up in any output.
inline constexpr std::string_view kFakeAccessToken = "at-FAKE-SECRET-access-1f2e3d";
inline constexpr std::string_view kFakeTicket = "tkt-FAKE-SECRET-ticket-9a8b7c";
inline constexpr std::string_view kFakeRefreshToken = "rt-FAKE-SECRET-refresh-4d5e6f";

[[nodiscard]] std::string_view path_of(ReadingCall call);
[[nodiscard]] std::string_view name_of(ReadingCall call);
// A body with which the call succeeds.
[[nodiscard]] std::string_view good_body(ReadingCall call);
// The call's error, or nothing when it succeeded.
[[nodiscard]] std::optional<NetError> call_error(ReadingCall call, const HttpClient& client,
                                                 std::string_view origin);
[[nodiscard]] std::string_view name_of(std::optional<NetError> outcome);

}  // namespace morvek::signin::testing
