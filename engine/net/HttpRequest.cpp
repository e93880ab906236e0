/*
 * Gives the main thread its view of a transfer, moving the result over once the worker has
 * finished.
 */
#include "engine/net/HttpRequest.h"

#include "engine/net/HttpTransfer.h"

namespace engine {

// Reading transfer_ for the url works because transfer_ is declared, and so initialised, first.
HttpRequest::HttpRequest(std::shared_ptr<HttpTransfer> transfer)
    : transfer_(std::move(transfer)), url_(transfer_->url) {}

HttpRequest::~HttpRequest() {
  // After isDone() has returned true the pointer is empty and nothing is left to cancel.
  if (transfer_) transfer_->cancelled.store(true);
}

bool HttpRequest::isDone() {
  if (done_) return true;
  if (!transfer_->finished.load(std::memory_order_acquire)) return false;
  // The worker has let go of the result fields; take them.
  error_ = std::move(transfer_->error);
  body_ = std::move(transfer_->body);
  responseCode_ = transfer_->responseCode;
  transfer_.reset();
  done_ = true;
  return true;
}

float HttpRequest::progress() const {
  return done_ ? 1.0f : transfer_->progress.load(std::memory_order_relaxed);
}

}  // namespace engine
