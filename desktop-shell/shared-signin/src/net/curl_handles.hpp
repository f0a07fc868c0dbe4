/*
 * Ties each libcurl handle to a unique_ptr whose deleter calls libcurl's matching cleanup, so an
 * early return frees whatever was made so far. A scoped object joins an easy handle to a multi
 * handle for one transfer. It owns neither handle, so it must be declared after both owners and
 * thus be destroyed before them.
 */
#pragma once
// Owners of libcurl's handles.

#include <curl/curl.h>

#include <memory>

namespace morvek::signin::net {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Keeps an easy handle attached to a multi handle for one transfer; detaches it on every path.
class AttachedTransfer {
 public:
  AttachedTransfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    // A refused add leaves this false, so the destructor removes only a handle that was really
    // added.
    attached_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
  }
  ~AttachedTransfer() {
    if (attached_) curl_multi_remove_handle(multi_, easy_);
  }
  AttachedTransfer(const AttachedTransfer&) = delete;
  AttachedTransfer& operator=(const AttachedTransfer&) = delete;

  [[nodiscard]] bool attached() const { return attached_; }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool attached_ = false;
};

}  // namespace morvek::signin::net
