#pragma once
// Page-call arguments straight from the posted JavaScript value into JSON, without the detour
// through JSON text.

#include <jsc/jsc.h>

#include <optional>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

// The value as its JSON text would read back: an integral number within 2^53 is an integer, any
// other number a float, NaN and infinities null, undefined properties absent. nullopt for what
// only the JSON text reads faithfully (dates, boxed values, maps, bytes inside the arguments,
// strings with unpaired surrogates, cycles and very deep nesting); the caller then takes that
// path.
std::optional<Json> json_of_js_value(JSCValue* value);

}  // namespace qf::shell::detail
