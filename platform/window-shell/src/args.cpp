/*
 * Reads typed arguments out of a page call. The optional readers share one lookup, which separates
 * three outcomes: an error for unusable arguments, a null pointer for an absent key, and a pointer
 * to the value. The required reader builds on the optional string reader and turns absence into an
 * error.
 */
#include "window_shell/args.hpp"

namespace qf::shell::args {

namespace {

std::string prefix(const CommandInput& call) {
  return "command " + call.command + ": ";
}

// The value under key, or null when absent; an error when the arguments are no JSON object.
Result<const Json*> lookup(const CommandInput& call, std::string_view key) {
  if (call.raw_body || !call.args.is_object()) {
    return std::unexpected(prefix(call) + "arguments must be a JSON object");
  }
  auto it = call.args.find(std::string(key));
  // An explicit null counts as absent, so {"label": null} reads the same as {}.
  if (it == call.args.end() || it->is_null()) return nullptr;
  // Points into call.args, so it is valid only while the call lives and its arguments stay
  // unchanged.
  return &*it;
}

std::string wrong_kind(const CommandInput& call, std::string_view key, std::string_view kind) {
  return prefix(call) + "argument `" + std::string(key) + "` must be " + std::string(kind);
}

}  // namespace

Result<std::string> required_string(const CommandInput& call, std::string_view key) {
  auto value = optional_string(call, key);
  if (!value) return std::unexpected(value.error());
  // Only absence fails here; an empty string is a present value and is returned.
  if (!value->has_value()) {
    return std::unexpected(prefix(call) + "missing required argument `" + std::string(key) + "`");
  }
  return std::move(**value);
}

Result<std::optional<std::string>> optional_string(const CommandInput& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::unexpected(found.error());
  if (*found == nullptr) return std::optional<std::string>();
  if (!(*found)->is_string()) return std::unexpected(wrong_kind(call, key, "a string"));
  return std::optional<std::string>((*found)->get<std::string>());
}

Result<std::optional<double>> optional_number(const CommandInput& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::unexpected(found.error());
  if (*found == nullptr) return std::optional<double>();
  if (!(*found)->is_number()) return std::unexpected(wrong_kind(call, key, "a number"));
  // Integers are accepted too, but beyond 2^53 they may be rounded: 9007199254740993 becomes
  // 9007199254740992.
  return std::optional<double>((*found)->get<double>());
}

Result<std::optional<std::uint64_t>> optional_unsigned(const CommandInput& call,
                                                       std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::unexpected(found.error());
  if (*found == nullptr) return std::optional<std::uint64_t>();
  // A JSON number written with a fraction or an exponent is no integer, even when its value is
  // whole; a negative integer is no unsigned one.
  const Json& value = **found;
  // The parser stores 5 as unsigned and -5 as signed. The second test admits a signed 5 that was
  // built in code, and refuses -5.
  const bool non_negative_integer =
      value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
  if (!non_negative_integer) {
    return std::unexpected(wrong_kind(call, key, "a non-negative integer"));
  }
  return std::optional<std::uint64_t>((*found)->get<std::uint64_t>());
}

}  // namespace qf::shell::args
