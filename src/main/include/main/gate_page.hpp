#pragma once
// The offline gate page: its template filled with the product title, the error and the retry
// address.

#include <string>
#include <string_view>

namespace qf::app {

// Text as HTML character data or attribute value: & first (so no entity is escaped twice), then
// < > and the double quote. Nothing else changes.
[[nodiscard]] std::string html_escape(std::string_view text);

// A double-quoted script string literal whose value is exactly text (UTF-8). Quotes, backslashes,
// line terminators, other control characters and every "<" are written as escapes, so the literal
// can neither end early nor end the script element it sits in.
[[nodiscard]] std::string script_string_literal(std::string_view text);

// The line under the gate page's button: "کدِ خطا · error " and the status as a signed decimal.
[[nodiscard]] std::string gate_error_text(int web_error_status);

// The filled gate page for a failed load with the given web error status.
[[nodiscard]] std::string gate_page_html(std::string_view title, int web_error_status,
                                         std::string_view start_url);

}  // namespace qf::app
