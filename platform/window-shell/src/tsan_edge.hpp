#pragma once
// Edges between threads that ThreadSanitizer cannot see: GLib's locks sit on futexes, so data of
// ours that reaches another thread through a GLib primitive (a main-loop source, say) is marked
// where it is handed over and where it is taken. Nothing in builds without ThreadSanitizer.

#if defined(__SANITIZE_THREAD__)
#define QF_TSAN_EDGES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QF_TSAN_EDGES 1
#endif
#endif

#ifdef QF_TSAN_EDGES
#include <sanitizer/tsan_interface.h>
#endif

namespace qf::shell::detail {

// Everything this thread wrote before is seen by the thread that calls taken_over(data).
inline void handed_over([[maybe_unused]] void* data) {
#ifdef QF_TSAN_EDGES
  __tsan_release(data);
#endif
}

inline void taken_over([[maybe_unused]] void* data) {
#ifdef QF_TSAN_EDGES
  __tsan_acquire(data);
#endif
}

}  // namespace qf::shell::detail
