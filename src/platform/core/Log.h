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

// Outside text (a file's names, a script's output) as one log line can show
// it: cut to at most `maxBytes` bytes (never inside a UTF-8 sequence), with
// "... (N bytes)" after a cut, and every control character shown escaped
// ("\n", "\r", "\t", "\x1b", ...), so that it can neither flood the log
// nor fake a line of its own.
inline constexpr size_t kLogQuoteBytes = 200;
std::string logQuote(std::string_view text, size_t maxBytes = kLogQuoteBytes);

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink and returns the previous one (empty = stderr).
LogSink setLogSink(LogSink sink);

}  // namespace kit
