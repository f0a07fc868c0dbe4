#pragma once
// Clearing a web view's website data, main thread only.

#include <webkit2/webkit2.h>

#include <functional>

namespace qf::shell::detail {

// Clears every kind of website data of the view's data manager; then runs on the main thread,
// whether the clearing worked or not.
void clear_website_data(WebKitWebView* view, std::function<void()> then);

}  // namespace qf::shell::detail
