/*
 * Sends each message to stderr and to a list of sinks, all kept in one process-wide state behind a
 * mutex. Write prints and copies the sink list under the lock, then calls the copies once it is
 * released. The text helpers turn floats and vectors into message parts and touch no shared state.
 */
#include "engine/core/Log.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine::Log {
namespace {

struct State {
    std::mutex mutex;
    std::vector<std::pair<int, std::function<void(Level, std::string_view)>>> sinks;
    int nextToken = 1;
    bool toStderr = true;
};

State& S() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static State s;
    return s;
}

const char* Prefix(Level level) {
    switch (level) {
        case Level::Info: return "";
        case Level::Warning: return "warning: ";
        case Level::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Write(Level level, std::string_view message) {
    auto& s = S();
    std::vector<std::function<void(Level, std::string_view)>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // The length is passed along because a string_view need not end in a zero byte.
        if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
        sinks.reserve(s.sinks.size());
        // A sink removed after this copy can still receive the current message.
        for (auto& [token, sink] : s.sinks) sinks.push_back(sink);
    }
    // Called outside the lock so a sink may log or remove itself.
    for (auto& sink : sinks) sink(level, message);
}

std::string FloatText(float v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminating zero, so the text ends at r.ptr.
    return std::string(buffer, r.ptr);
}

namespace {

std::string Components(std::initializer_list<float> values) {
    std::string text = "(";
    for (float v : values) {
        // More than the opening bracket means a number came before: 1 and 2.5 give "(1, 2.5)".
        if (text.size() > 1) text += ", ";
        text += FloatText(v);
    }
    text += ')';
    return text;
}

}  // namespace

std::string VectorText(Vector2 v) { return Components({v.x, v.y}); }

std::string VectorText(Vector3 v) { return Components({v.x, v.y, v.z}); }

void Info(std::string_view m) { Write(Level::Info, m); }
void Warning(std::string_view m) { Write(Level::Warning, m); }
void Error(std::string_view m) { Write(Level::Error, m); }

int AddSink(std::function<void(Level, std::string_view)> sink) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    int token = s.nextToken++;
    s.sinks.emplace_back(token, std::move(sink));
    return token;
}

void RemoveSink(int token) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // An unknown or already removed token matches nothing and changes nothing.
    std::erase_if(s.sinks, [token](auto& e) { return e.first == token; });
}

void SetStderr(bool on) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

}  // namespace engine::Log
