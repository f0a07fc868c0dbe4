#pragma once
// Move-only owners for the GLib and libsecret handles of the store.

#include <glib-object.h>
#include <libsecret/secret.h>

#include <memory>

namespace qf::credstore {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorOwner = std::unique_ptr<GError, GErrorFree>;

struct GHashTableUnref {
  void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using GHashTableOwner = std::unique_ptr<GHashTable, GHashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using SecretValueOwner = std::unique_ptr<SecretValue, SecretValueUnref>;

// A GList of GObjects, each holding a reference.
struct GObjectListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
using GObjectListOwner = std::unique_ptr<GList, GObjectListFree>;

}  // namespace qf::credstore
