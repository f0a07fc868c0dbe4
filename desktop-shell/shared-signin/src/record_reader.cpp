// Reads a stored text as a shared record. The JSON is read event by event so that a key given
// twice, a number with a fraction and an out-of-range value are seen, not silently folded.

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "record_rules.hpp"
#include "shared_signin/shared_record.hpp"

namespace morvek::signin {
namespace {

using json = nlohmann::json;

// Excess: a fifth element of the array form, which no field takes.
enum class Field : std::uint8_t { V, UserId, RefreshToken, UpdatedAt, Skipped, Excess };

class RecordEvents {
 public:
  bool null() { return scalar(); }
  bool boolean(bool /*value*/) { return scalar(); }
  bool binary(json::binary_t& /*value*/) { return scalar(); }
  bool number_float(json::number_float_t /*value*/, const json::string_t& /*text*/) {
    return scalar();
  }

  bool number_integer(json::number_integer_t value) {
    if (depth_ != 1) {
      return depth_ > 1;
    }
    const Field field = next_field();
    if (field == Field::V) {
      if (value < 0 || value > 255) {
        return false;
      }
      record_.v = static_cast<std::uint8_t>(value);
      return true;
    }
    if (field == Field::UpdatedAt) {
      record_.updated_at = value;
      return true;
    }
    return field == Field::Skipped;
  }

  bool number_unsigned(json::number_unsigned_t value) {
    if (depth_ != 1) {
      return depth_ > 1;
    }
    const Field field = next_field();
    if (field == Field::V) {
      if (value > 255) {
        return false;
      }
      record_.v = static_cast<std::uint8_t>(value);
      return true;
    }
    if (field == Field::UpdatedAt) {
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return false;
      }
      record_.updated_at = static_cast<std::int64_t>(value);
      return true;
    }
    return field == Field::Skipped;
  }

  bool string(json::string_t& value) {
    if (depth_ != 1) {
      return depth_ > 1;
    }
    const Field field = next_field();
    if (field == Field::UserId) {
      record_.user_id = std::move(value);
      return true;
    }
    if (field == Field::RefreshToken) {
      record_.refresh_token = std::move(value);
      return true;
    }
    return field == Field::Skipped;
  }

  bool start_object(std::size_t /*size*/) {
    if (depth_ == 0) {
      object_form_ = true;
    } else if (depth_ == 1 && next_field() != Field::Skipped) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool start_array(std::size_t /*size*/) {
    if (depth_ == 0) {
      object_form_ = false;
    } else if (depth_ == 1 && next_field() != Field::Skipped) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool key(json::string_t& name) {
    if (depth_ != 1) {
      return true;
    }
    if (!seen_keys_.insert(name).second) {
      return false;
    }
    if (name == "v") {
      pending_ = Field::V;
    } else if (name == "user_id") {
      pending_ = Field::UserId;
    } else if (name == "refresh_token") {
      pending_ = Field::RefreshToken;
    } else if (name == "updated_at") {
      pending_ = Field::UpdatedAt;
    } else {
      pending_ = Field::Skipped;
    }
    return true;
  }

  bool end_object() {
    --depth_;
    if (depth_ == 0) {
      complete_ = seen_keys_.contains("v") && seen_keys_.contains("user_id") &&
                  seen_keys_.contains("refresh_token");
    }
    return true;
  }

  bool end_array() {
    --depth_;
    if (depth_ == 0) {
      complete_ = position_ >= 3;
    }
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    return false;
  }

  [[nodiscard]] std::optional<SharedRecord> result() const {
    if (!complete_) {
      return std::nullopt;
    }
    return record_;
  }

 private:
  // A scalar of a kind no field takes: fine when skipped or nested, else the text is invalid.
  bool scalar() {
    if (depth_ != 1) {
      return depth_ > 1;
    }
    return next_field() == Field::Skipped;
  }

  // The field the value at the top level fills: named by the last key, or by position.
  Field next_field() {
    if (object_form_) {
      return pending_;
    }
    static constexpr Field kByPosition[] = {Field::V, Field::UserId, Field::RefreshToken,
                                            Field::UpdatedAt};
    if (position_ >= 4) {
      return Field::Excess;
    }
    return kByPosition[position_++];
  }

  SharedRecord record_{0, {}, {}, 0};
  std::set<std::string> seen_keys_;
  Field pending_ = Field::Skipped;
  std::size_t position_ = 0;
  int depth_ = 0;
  bool object_form_ = true;
  bool complete_ = false;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the JSON number that starts at `begin` (a "-" or a digit), taken as greedily as the
// JSON grammar takes it; `begin` itself when no number starts there.
std::size_t number_end(std::string_view text, std::size_t begin) {
  std::size_t at = begin;
  const auto digits = [&] {
    while (at < text.size() && is_digit(text[at])) ++at;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (at < text.size() && is_digit(text[at])) {
    digits();
  } else {
    return begin;
  }
  if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) {
    ++at;
    digits();
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && is_digit(text[exponent])) {
      at = exponent;
      digits();
    }
  }
  return at;
}

bool beyond_double_range(std::string_view number) {
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc::result_out_of_range;
}

// The JSON parser refuses a number beyond the range of a double even where the record would skip
// it, and would then leave the whole text unread. No such number can be a value the record takes
// (v and updated_at are integers in range, the others strings), so each is read as 0.5: a number
// that no field takes either, skipped where it stands under an unknown key. Gives nothing when the
// text holds none. Strings are passed over as they are; a number only starts after a structural
// character or white space, where the parser's own number would start.
std::optional<std::string> with_huge_numbers_as_fractions(std::string_view text) {
  std::optional<std::string> tamed;
  std::size_t copied = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (in_string) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      continue;
    }
    const bool may_start =
        at == 0 || std::string_view(" \t\n\r[{,:").find(text[at - 1]) != std::string_view::npos;
    if (!may_start || (c != '-' && !is_digit(c))) continue;
    const std::size_t end = number_end(text, at);
    if (end > at && beyond_double_range(text.substr(at, end - at))) {
      if (!tamed) {
        // Never longer than the text ("0.5" replaces at least "1e309"): no reallocation leaves
        // a copy of it behind.
        tamed.emplace();
        tamed->reserve(text.size());
      }
      tamed->append(text.substr(copied, at - copied));
      tamed->append("0.5");
      copied = end;
    }
    if (end > at) at = end - 1;
  }
  if (tamed) tamed->append(text.substr(copied));
  return tamed;
}

std::optional<SharedRecord> parse_json_record(std::string_view text) {
  RecordEvents events;
  if (!json::sax_parse(text, &events)) {
    return std::nullopt;
  }
  return events.result();
}

}  // namespace

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
  // A byte-order mark is not JSON whitespace, and the parser would take a zero byte for the end
  // of the text; neither can stand in a valid record's JSON.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::optional<SharedRecord> record;
  if (std::optional<std::string> tamed = with_huge_numbers_as_fractions(text)) {
    record = parse_json_record(*tamed);
    qf::credstore::wipe_secret(*tamed);  // a copy of the record's text, token and all
  } else {
    record = parse_json_record(text);
  }
  if (!record || !shared_record_rules_ok(*record)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace morvek::signin
