#pragma once
// The engine log: one line per message to stderr and to every added sink (the log file, tests).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine::Log {

enum class Level { Info, Warning, Error };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

// Sinks receive every message after it is written; the token removes the sink again.
int AddSink(std::function<void(Level, std::string_view)> sink);
void RemoveSink(int token);

// Number texts of log lines: the shortest text that reads back as the same float ("0.1", "3",
// "inf", "nan"), and vectors as "(x, y)" or "(x, y, z)" of those.
std::string FloatText(float v);
std::string VectorText(Vector2 v);
std::string VectorText(Vector3 v);

// Off by default in tests that flood the log; on by default otherwise.
void SetStderr(bool on);

}  // namespace engine::Log
