#pragma once

#include <string>
#include <string_view>

#include <glib-object.h>

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform::detail {

template <class T>
using GObjectHandle = Handle<T, g_object_unref>;

/// Receives the error of one GLib call.
class GLibError {
 public:
  GLibError() = default;
  GLibError(const GLibError&) = delete;
  GLibError& operator=(const GLibError&) = delete;
  ~GLibError() { g_clear_error(&error); }

  GError** Out() { return &error; }

  /// "<action>: <the library's reason>".
  Exception ToException(HRESULT code, std::string_view action) const {
    return {code, std::string(action) + (error ? std::string(": ") + error->message : "")};
  }

 private:
  GError* error = nullptr;
};

/// Drops the warnings that a library prints under one of GLib's log domains.
inline void SilenceLogDomain(const char* domain) {
  g_log_set_handler(
      domain, G_LOG_LEVEL_MASK, [](const char*, GLogLevelFlags, const char*, void*) {}, nullptr);
}

}  // namespace VemraDX::platform::detail
