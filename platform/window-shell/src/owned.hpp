#pragma once
// The one owner of GLib, GObject and WebKit handles: move-only, it gives its reference back with
// the handle's own release function. No handle is released anywhere else.

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <utility>

namespace qf::shell::detail {

template <class T, auto Release>
class Owned {
 public:
  Owned() = default;
  // Takes over a reference the caller owns.
  explicit Owned(T* owned) : ptr_(owned) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.ptr_, nullptr));
    return *this;
  }

  void reset(T* owned = nullptr) {
    if (ptr_ != nullptr) Release(ptr_);
    ptr_ = owned;
  }
  T* release() { return std::exchange(ptr_, nullptr); }
  [[nodiscard]] T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

template <class T>
using GObjectPtr = Owned<T, &g_object_unref>;
// Adds a reference to an object the caller does not own.
template <class T>
GObjectPtr<T> ref_object(T* borrowed) {
  if (borrowed != nullptr) g_object_ref(borrowed);
  return GObjectPtr<T>(borrowed);
}

using GCharPtr = Owned<char, &g_free>;
using GStrvPtr = Owned<char*, &g_strfreev>;
using GErrorPtr = Owned<GError, &g_error_free>;
using GBytesPtr = Owned<GBytes, &g_bytes_unref>;
using GSourcePtr = Owned<GSource, &g_source_unref>;
using GMainLoopPtr = Owned<GMainLoop, &g_main_loop_unref>;
using UserScriptPtr = Owned<WebKitUserScript, &webkit_user_script_unref>;
using ReplyPtr = Owned<WebKitScriptMessageReply, &webkit_script_message_reply_unref>;

// A reply the caller does not own, with a reference of its own.
inline ReplyPtr ref_reply(WebKitScriptMessageReply* borrowed) {
  return ReplyPtr(webkit_script_message_reply_ref(borrowed));
}

}  // namespace qf::shell::detail
