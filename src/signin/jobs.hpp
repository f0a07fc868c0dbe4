#pragma once
// The blocking work of the sign-in commands. Each job runs on a blocking-pool thread from start to
// end, builds its own sign-in context for the given directory and logs one line for its outcome.

#include <expected>
#include <filesystem>
#include <string>

#include "shared_signin/switch_words.hpp"

namespace qf::signin {

using JobResult = std::expected<bool, morvek::signin::SigninError>;

// Makes the shared record from the page's access token (a ticket, then a client session).
[[nodiscard]] JobResult signin_mint_job(const std::filesystem::path& dir,
                                        const std::string& access_token);
// Makes the shared record from a single-sign-on ticket.
[[nodiscard]] JobResult signin_adopt_job(const std::filesystem::path& dir,
                                         const std::string& ticket);
// Signs out everywhere; true when a record was found and removed.
[[nodiscard]] JobResult signin_forget_job(const std::filesystem::path& dir);

}  // namespace qf::signin
