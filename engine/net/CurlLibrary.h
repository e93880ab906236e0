#pragma once
// libcurl, opened by the transfer thread when the first request comes rather than at program
// start: it and the libraries it brings (TLS, Kerberos, LDAP, ...) cost a start some 10 ms of
// loading that nothing on screen waits for.

#include <curl/curl.h>

#include <string>

namespace engine::curl {

struct Api {
  decltype(&curl_global_init) global_init;
  decltype(&curl_global_cleanup) global_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_cleanup) multi_cleanup;
};

// The library's functions, opened on the first call (from any thread); nullptr when it cannot be
// opened or lacks one of them, with the reason in `error`. It stays open for the process's life.
const Api* Load(std::string* error = nullptr);

}  // namespace engine::curl
