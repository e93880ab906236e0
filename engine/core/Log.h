#pragma once
// The engine log: one line per message to stderr and to every added sink (the log file, tests).
#include <functional>
#include <string_view>

namespace engine::Log {

enum class Level { Info, Warning, Error };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

// Sinks receive every message after it is written; the token removes the sink again.
int AddSink(std::function<void(Level, std::string_view)> sink);
void RemoveSink(int token);

// Off by default in tests that flood the log; on by default otherwise.
void SetStderr(bool on);

}  // namespace engine::Log
