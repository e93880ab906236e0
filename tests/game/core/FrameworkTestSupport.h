#pragma once
// Shared pieces of the framework tests: a log capture and a plain text label.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/TextLabel.h"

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
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    long Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    std::vector<std::string> lines;
    std::vector<engine::Log::Level> levels;

private:
    int token_ = 0;
};

class PlainLabel : public engine::Component, public VexoTools::Common::TextLabel {
public:
    std::string text;
    engine::Color color;
    std::string GetText() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void SetColor(engine::Color c) override { color = c; }
};

}  // namespace framework_test
