/*
 * Carries out one GET through libcurl. Prepare creates and sets up the handle; during the transfer
 * OnData gathers the body and OnProgress publishes progress and looks for a cancel; Complete turns
 * curl's result into an error text or leaves it empty. A failed Prepare ends through Fail instead.
 * Both endings free the handle and set finished last, after which the result belongs to
 * HttpRequest.
 */
#include "engine/net/HttpTransfer.h"

#include <cctype>
#include <string_view>

#include "engine/net/CurlLibrary.h"

static_assert(CURL_ERROR_SIZE <= 256, "curl's error buffer must fit");

namespace engine {

namespace {

// Whether a Content-Type value ("text/plain; charset=utf-8") names the media type `want`.
bool IsMediaType(std::string_view value, std::string_view want) {
  // Cuts off parameters such as the charset; without a semicolon the whole value is kept. The
  // comparison below ignores case.
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.size() != want.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) != std::tolower(static_cast<unsigned char>(want[i]))) return false;
  }
  return true;
}

}  // namespace

HttpTransfer::HttpTransfer(std::string url, HttpOptions options) : url(std::move(url)), options(options) {}

HttpTransfer::~HttpTransfer() {
  if (curl_) curl::Load()->easy_cleanup(curl_);  // a handle was made, so the library is open
}

// On false the transfer has already been failed and marked finished, so it has no handle to run.
bool HttpTransfer::Prepare() {
  std::string why;
  const curl::Api* api = curl::Load(&why);
  if (!api) {
    Fail("no HTTP library: " + why);
    return false;
  }
  curl_ = api->easy_init();
  if (!curl_) {
    Fail("cannot start a transfer");
    return false;
  }
  const auto limit = static_cast<curl_off_t>(options.maxBytes);
  // These three settings decide whether the address can be used at all, so their results are
  // checked. The redirect list keeps a redirect from leading to another protocol.
  bool ok = api->easy_setopt(curl_, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && api->easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && api->easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  if (!ok) {
    Fail("unsupported address: " + url);
    return false;
  }
  api->easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
  // Keeps curl from using signals for its timeouts, which does not suit a program with several
  // threads.
  api->easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
  api->easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  api->easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  // Lets curl refuse an answer whose stated size is too large; OnData enforces the limit when no
  // size was given.
  api->easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, limit);
  api->easy_setopt(curl_, CURLOPT_USERAGENT, "inchworm");
  // From here curl holds pointers into this object, so it must stay at its address until the
  // handle is freed.
  api->easy_setopt(curl_, CURLOPT_ERRORBUFFER, curlError_);
  api->easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnData);
  api->easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  api->easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  api->easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  // Curl leaves progress calls off by default, and without them a cancel would go unnoticed.
  api->easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  return true;
}

std::size_t HttpTransfer::OnData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<HttpTransfer*>(self);
  const std::size_t n = size * count;
  // With a limit of 10 bytes, 8 stored and 3 arriving, 11 is too many and the whole piece is
  // refused.
  if (t->body.size() + n > t->options.maxBytes) {
    t->tooLarge_ = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

int HttpTransfer::OnProgress(void* self, long long total, long long now, long long, long long) {
  auto* t = static_cast<HttpTransfer*>(self);
  // The total is 0 while the size is unknown; skipping it avoids a division by zero.
  if (total > 0) t->progress.store(static_cast<float>(now) / static_cast<float>(total), std::memory_order_relaxed);
  return t->cancelled.load(std::memory_order_relaxed) ? 1 : 0;  // non-zero aborts
}

void HttpTransfer::Complete(int curlCode) {
  const curl::Api* api = curl::Load();
  const auto code = static_cast<CURLcode>(curlCode);
  api->easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &responseCode);
  // Curl's own message is more precise but can be empty, in which case the general text for the
  // code is used.
  const std::string detail = curlError_[0] ? std::string(curlError_) : std::string(api->easy_strerror(code));
  // tooLarge_ is tested first because stopping in OnData reaches here as a plain write error,
  // which would hide the real cause.
  if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
    error = "answer larger than " + std::to_string(options.maxBytes) + " bytes";
    body.clear();
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    error = "timed out: " + detail;
    body.clear();
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    error = "unsupported address: " + detail;
  } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
    error = "no connection: " + detail;
  } else if (code != CURLE_OK) {
    error = detail;
    body.clear();
  } else if (responseCode >= 400) {
    error = "HTTP " + std::to_string(responseCode);  // the body stays: it may say why
  } else if (const char* type = nullptr; !options.mediaType.empty() &&
             api->easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type && !IsMediaType(type, options.mediaType)) {
    error = "unexpected answer type: " + std::string(type).substr(0, 100);
    body.clear();
  }
  api->easy_cleanup(curl_);
  curl_ = nullptr;
  progress.store(1.0f, std::memory_order_relaxed);
  // Must stay last: the release store pairs with the acquire load in HttpRequest::isDone(), which
  // then moves error and body out.
  finished.store(true, std::memory_order_release);
}

void HttpTransfer::Fail(std::string why) {
  error = std::move(why);
  body.clear();
  // Prepare can fail before or after the handle exists, so both cases end here.
  if (curl_) {
    curl::Load()->easy_cleanup(curl_);
    curl_ = nullptr;
  }
  progress.store(1.0f, std::memory_order_relaxed);
  finished.store(true, std::memory_order_release);
}

}  // namespace engine
