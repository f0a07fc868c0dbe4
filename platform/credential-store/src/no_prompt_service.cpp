#include "no_prompt_service.hpp"

#include <gio/gio.h>

namespace qf::credstore {
namespace {

GObjectClass* g_parent_class = nullptr;

void dismiss(SecretPrompt* prompt) {
  // The prompt object stays on the service until dismissed; nobody will answer it.
  GVariant* reply =
      g_dbus_proxy_call_sync(reinterpret_cast<GDBusProxy*>(prompt), "Dismiss", nullptr,
                             G_DBUS_CALL_FLAGS_NONE, kSecretServiceTimeoutMs, nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
}

constexpr const char* kPromptRefused = "the credential store asked for a prompt";

GVariant* refuse_prompt_sync(SecretService* /*self*/, SecretPrompt* prompt,
                             GCancellable* /*cancellable*/, const GVariantType* /*return_type*/,
                             GError** error) {
  dismiss(prompt);
  g_set_error_literal(error, prompt_refused_quark(), 1, kPromptRefused);
  return nullptr;
}

void refuse_prompt_async(SecretService* self, SecretPrompt* prompt,
                         const GVariantType* /*return_type*/, GCancellable* cancellable,
                         GAsyncReadyCallback callback, gpointer user_data) {
  dismiss(prompt);
  GTask* task = g_task_new(self, cancellable, callback, user_data);
  g_task_return_new_error(task, prompt_refused_quark(), 1, "%s", kPromptRefused);
  g_object_unref(task);
}

GVariant* refuse_prompt_finish(SecretService* /*self*/, GAsyncResult* result, GError** error) {
  return static_cast<GVariant*>(g_task_propagate_pointer(reinterpret_cast<GTask*>(result), error));
}

void constructed(GObject* object) {
  if (g_parent_class->constructed != nullptr) {
    g_parent_class->constructed(object);
  }
  // Set before the proxy's initialisation talks to the bus, so that opening is bounded too.
  limit_call_time(object);
}

void class_init(gpointer klass, gpointer /*data*/) {
  g_parent_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
  auto* object_class = static_cast<GObjectClass*>(klass);
  object_class->constructed = constructed;
  auto* service_class = static_cast<SecretServiceClass*>(klass);
  service_class->prompt_sync = refuse_prompt_sync;
  service_class->prompt_async = refuse_prompt_async;
  service_class->prompt_finish = refuse_prompt_finish;
}

GType no_prompt_service_type() {
  static const GType type = g_type_register_static_simple(
      SECRET_TYPE_SERVICE, "QfNoPromptSecretService", sizeof(SecretServiceClass), class_init,
      sizeof(SecretService), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

}  // namespace

GQuark prompt_refused_quark() {
  return g_quark_from_static_string("qf-credstore-prompt-refused");
}

void limit_call_time(gpointer dbus_proxy) {
  g_dbus_proxy_set_default_timeout(static_cast<GDBusProxy*>(dbus_proxy), kSecretServiceTimeoutMs);
}

std::expected<GObjectOwner<SecretService>, GErrorOwner> open_no_prompt_service() {
  GError* error = nullptr;
  SecretService* service = secret_service_open_sync(no_prompt_service_type(), nullptr,
                                                    SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) {
    if (error == nullptr) {
      g_set_error_literal(&error, G_IO_ERROR, G_IO_ERROR_FAILED, "no Secret Service");
    }
    return std::unexpected(GErrorOwner(error));
  }
  return GObjectOwner<SecretService>(service);
}

}  // namespace qf::credstore
