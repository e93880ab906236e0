#pragma once
// Waiting for a request from a routine:  co_await engine::Wait(req);
// The routine resumes in the first frame that finds the request done.

#include <memory>

#include "engine/core/Routine.h"
#include "engine/net/HttpRequest.h"

namespace engine {

inline Until Wait(const std::shared_ptr<HttpRequest>& request) {
  return Until{[request] { return request->isDone(); }};
}

}  // namespace engine
