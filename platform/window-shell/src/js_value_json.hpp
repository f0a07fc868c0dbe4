#pragma once
// Page-call arguments straight from the posted JavaScript value into JSON, without the detour
// through JSON text.

#include <jsc/jsc.h>

#include <optional>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

// A page's value as JSON, as its JSON text would read back: an integral number within 2^53 is an
// integer, any other number a float, NaN and infinities null, undefined properties absent, and
// every unpaired surrogate of a text U+FFFD (the web's rule for a USVString). Read from the value
// itself where it can be, else from its JSON text; null when it has none.
Json json_of_page_value(JSCValue* value);

// The first way: nullopt for what only the JSON text reads faithfully (dates, boxed values, maps,
// bytes inside the arguments, cycles and very deep nesting).
std::optional<Json> json_of_js_value(JSCValue* value);

// In a JSON text, each escaped unpaired surrogate becomes an escaped U+FFFD.
void replace_lone_surrogate_escapes(std::string& json);

}  // namespace qf::shell::detail
