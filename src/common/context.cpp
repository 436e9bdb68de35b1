/*
 * Passes toasts, analytics events and reachability checks to their platform services, each of
 * which may be null.
 */
#include "common/context.h"

namespace qv {

void Context::show_toast(std::string_view text, ToastLength length) {
  log().info(std::string("toast: ") + std::string(text));
  if (services.toast) services.toast->show(text, length);
}

void Context::log_event(std::string_view name) {
  if (services.analytics) services.analytics->log_event(name);
}

// With no reachability service the answer is offline.
bool Context::online() { return services.reachability && services.reachability->is_reachable(); }

}  // namespace qv
