/*
 * Opens libcurl at run time and hands out a table of its functions. Load runs Open once and keeps
 * the result, and Open fills the table through Resolve. A failure is kept too: later calls report
 * the same reason without trying again.
 */
#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::curl {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";  // the name the development package links against

struct Loaded {
  Api api{};
  bool ok = false;
  std::string error;
};

// F is deduced from the Api member, whose type comes from curl's header, so each pointer gets its
// declared signature.
template <typename F>
bool Resolve(void* library, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) error = std::string(kLibrary) + " has no " + name;
  return function != nullptr;
}

Loaded Open() {
  Loaded l;
  // RTLD_NOW binds the library's functions here, so an unresolved one fails the open instead of a
  // later call; RTLD_LOCAL keeps its names out of other libraries' lookups.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    l.error = why ? why : std::string("cannot open ") + kLibrary;
    return l;
  }
  Api& a = l.api;
  std::string& e = l.error;
  // Stops at the first missing function, so the error names that one.
  l.ok = Resolve(library, "curl_global_init", a.global_init, e) &&
         Resolve(library, "curl_global_cleanup", a.global_cleanup, e) &&
         Resolve(library, "curl_easy_init", a.easy_init, e) &&
         Resolve(library, "curl_easy_setopt", a.easy_setopt, e) &&
         Resolve(library, "curl_easy_getinfo", a.easy_getinfo, e) &&
         Resolve(library, "curl_easy_strerror", a.easy_strerror, e) &&
         Resolve(library, "curl_easy_cleanup", a.easy_cleanup, e) &&
         Resolve(library, "curl_multi_init", a.multi_init, e) &&
         Resolve(library, "curl_multi_add_handle", a.multi_add_handle, e) &&
         Resolve(library, "curl_multi_remove_handle", a.multi_remove_handle, e) &&
         Resolve(library, "curl_multi_perform", a.multi_perform, e) &&
         Resolve(library, "curl_multi_info_read", a.multi_info_read, e) &&
         Resolve(library, "curl_multi_poll", a.multi_poll, e) &&
         Resolve(library, "curl_multi_wakeup", a.multi_wakeup, e) &&
         Resolve(library, "curl_multi_cleanup", a.multi_cleanup, e);
  // A library without one of them is of no use (it stays open, as a working one would).
  return l;
}

}  // namespace

const Api* Load(std::string* error) {
  static const Loaded loaded = Open();  // once, whichever thread asks first
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine::curl
