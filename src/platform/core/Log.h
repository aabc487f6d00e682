#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit {

enum class LogLevel { Info, Warning, Error };

// The one logging function of the whole program. Lines go to stderr unless a
// sink is installed (tests install one to read what was reported).
void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view message) { log(LogLevel::Info, message); }
inline void logWarning(std::string_view message) { log(LogLevel::Warning, message); }
inline void logError(std::string_view message) { log(LogLevel::Error, message); }

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink and returns the previous one (empty = stderr).
LogSink setLogSink(LogSink sink);

}  // namespace kit
