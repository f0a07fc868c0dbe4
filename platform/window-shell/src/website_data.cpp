#include "website_data.hpp"

#include <memory>

namespace qf::shell::detail {

void clear_website_data(WebKitWebView* view, std::function<void()> then) {
  using Then = std::function<void()>;
  WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view);
  webkit_website_data_manager_clear(
      manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Then> finish(static_cast<Then*>(data));
        // A failure to clear is no failure of the step: it goes on either way.
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                 nullptr);
        (*finish)();
      },
      new Then(std::move(then)));
}

}  // namespace qf::shell::detail
