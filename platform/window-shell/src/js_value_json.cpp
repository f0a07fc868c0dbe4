#include "js_value_json.hpp"

#include <cmath>
#include <cstdlib>

#include "owned.hpp"

namespace qf::shell::detail {

namespace {

// Deeper values (and cyclic ones, which structured cloning keeps) go through the JSON text.
constexpr int kMaxDepth = 64;

// Integers up to this size print exactly as JavaScript numbers; larger ones print rounded, and
// their JSON text decides what they read back as.
constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

std::optional<Json> number_of(JSCValue* value) {
  const double number = jsc_value_to_double(value);
  if (!std::isfinite(number)) return Json(nullptr);
  if (std::trunc(number) != number) return Json(number);
  if (std::fabs(number) <= kMaxExactInteger) {
    if (number >= 0) return Json(static_cast<std::uint64_t>(number));
    return Json(static_cast<std::int64_t>(number));
  }
  GCharPtr text(jsc_value_to_json(value, 0));
  if (!text) return std::nullopt;
  Json parsed = Json::parse(text.get(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

class Walk {
 public:
  explicit Walk(JSCContext* context)
      : context_(context), object_constructor_(jsc_context_get_value(context, "Object")) {}

  // false: the value needs the JSON text. absent: undefined, which JSON leaves out.
  bool read(JSCValue* value, Json& out, bool& absent, int depth) {
    absent = false;
    if (jsc_value_is_undefined(value)) {
      absent = true;
      return true;
    }
    if (jsc_value_is_null(value)) {
      out = nullptr;
      return true;
    }
    if (jsc_value_is_boolean(value)) {
      out = jsc_value_to_boolean(value) != FALSE;
      return true;
    }
    if (jsc_value_is_number(value)) {
      auto number = number_of(value);
      if (!number) return false;
      out = std::move(*number);
      return true;
    }
    if (jsc_value_is_string(value)) {
      auto text = string_of(value);
      if (!text) return false;
      out = std::move(*text);
      return true;
    }
    if (depth >= kMaxDepth) return false;
    if (jsc_value_is_array(value)) return read_array(value, out, depth);
    if (plain_object(value)) return read_object(value, out, depth);
    return false;
  }

 private:
  bool read_array(JSCValue* value, Json& out, int depth) {
    GObjectPtr<JSCValue> length(jsc_value_object_get_property(value, "length"));
    if (!length || !jsc_value_is_number(length.get())) return false;
    const double count = jsc_value_to_double(length.get());
    if (!(count >= 0 && count <= 4294967295.0)) return false;
    out = Json::array();
    const auto size = static_cast<guint>(count);
    for (guint index = 0; index < size; ++index) {
      GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(value, index));
      if (!item) return false;
      Json element;
      bool absent = false;
      if (!read(item.get(), element, absent, depth + 1)) return false;
      out.push_back(std::move(element));  // undefined in a list is null
    }
    return true;
  }

  bool read_object(JSCValue* value, Json& out, int depth) {
    out = Json::object();
    GStrvPtr names(jsc_value_object_enumerate_properties(value));
    if (!names) return true;
    for (char** name = names.get(); *name != nullptr; ++name) {
      GObjectPtr<JSCValue> item(jsc_value_object_get_property(value, *name));
      if (!item) return false;
      Json element;
      bool absent = false;
      if (!read(item.get(), element, absent, depth + 1)) return false;
      if (!absent) out[*name] = std::move(element);
    }
    return true;
  }

  // Only an object made by Object reads the same as its JSON text; a date, a boxed value or a
  // map has a text of its own.
  bool plain_object(JSCValue* value) {
    if (!jsc_value_is_object(value) || jsc_value_is_function(value) ||
        jsc_value_is_typed_array(value) || jsc_value_is_array_buffer(value)) {
      return false;
    }
    GObjectPtr<JSCValue> constructor(jsc_value_object_get_property(value, "constructor"));
    return constructor && object_constructor_ && constructor.get() == object_constructor_.get();
  }

  // The UTF-8 conversion ends a text at an unpaired surrogate: the text is read as the web reads
  // a USVString, each unpaired surrogate a U+FFFD.
  std::optional<std::string> string_of(JSCValue* value) {
    GObjectPtr<JSCValue> text = well_formed(value);
    if (!text) return std::nullopt;
    GBytesPtr bytes(jsc_value_to_string_as_bytes(text.get()));
    if (!bytes) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (data == nullptr) return std::string();
    return std::string(data, size);
  }

  GObjectPtr<JSCValue> well_formed(JSCValue* text) {
    if (!well_formed_function_) {
      well_formed_function_ = GObjectPtr<JSCValue>(
          jsc_context_evaluate(context_, "(function (s) { return s.toWellFormed(); })", -1));
      if (!well_formed_function_ || !jsc_value_is_function(well_formed_function_.get())) {
        return {};
      }
    }
    GObjectPtr<JSCValue> answer(
        jsc_value_function_call(well_formed_function_.get(), JSC_TYPE_VALUE, text, G_TYPE_NONE));
    if (!answer || !jsc_value_is_string(answer.get())) return {};
    return answer;
  }

  JSCContext* context_;
  GObjectPtr<JSCValue> object_constructor_;
  GObjectPtr<JSCValue> well_formed_function_;
};

}  // namespace

std::optional<Json> json_of_js_value(JSCValue* value) {
  Walk walk(jsc_value_get_context(value));
  Json out;
  bool absent = false;
  if (!walk.read(value, out, absent, 0) || absent) return std::nullopt;
  return out;
}

void replace_lone_surrogate_escapes(std::string& json) {
  constexpr std::string_view kReplacement = "\\ufffd";
  const auto unit_at = [&json](std::size_t at) -> long {
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
    const std::string digits = json.substr(at + 2, 4);
    char* end = nullptr;
    const long unit = std::strtol(digits.c_str(), &end, 16);
    return end == digits.c_str() + 4 ? unit : -1;
  };
  const auto high = [](long unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto low = [](long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  for (std::size_t at = 0; at < json.size(); ++at) {
    if (json[at] != '\\') continue;
    const long unit = unit_at(at);
    if (unit < 0) {
      ++at;  // another escape: its second character is no backslash of its own
      continue;
    }
    if (high(unit) && low(unit_at(at + 6))) {
      at += 11;  // a pair
    } else if (high(unit) || low(unit)) {
      json.replace(at, 6, kReplacement);
      at += 5;
    } else {
      at += 5;
    }
  }
}

Json json_of_page_value(JSCValue* value) {
  if (auto direct = json_of_js_value(value)) return std::move(*direct);
  GCharPtr text(jsc_value_to_json(value, 0));
  if (!text) return Json();
  std::string json(text.get());
  replace_lone_surrogate_escapes(json);
  Json parsed = Json::parse(json, nullptr, false);
  return parsed.is_discarded() ? Json() : parsed;
}

}  // namespace qf::shell::detail
