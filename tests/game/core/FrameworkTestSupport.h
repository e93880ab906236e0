/*
 * Records every engine log line with its level while a capture object lives, so tests can compare
 * exact text, order and severity.
 */
#pragma once
// Shared pieces of the framework tests: a log capture.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace framework_test {

class LogCapture {
public:
    LogCapture() {
        engine::Log::SetStderr(false);
        token_ = engine::Log::AddSink([this](engine::Log::Level level, std::string_view m) {
            lines.emplace_back(m);
            levels.push_back(level);
        });
    }
    ~LogCapture() {
        engine::Log::RemoveSink(token_);
        engine::Log::SetStderr(true);
    }
    // The sink points at this object. A copy would receive no lines and would remove the same sink
    // a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    long Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    std::vector<std::string> lines;
    // Filled together with lines, so equal indexes belong together.
    std::vector<engine::Log::Level> levels;

private:
    int token_ = 0;
};

}  // namespace framework_test
