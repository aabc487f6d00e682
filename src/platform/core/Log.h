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
// "... (N bytes)" after a cut, and nothing left in it that a terminal or a
// reader would act on rather than show, so that it can neither flood the
// log, fake a line of its own, run a terminal command nor reorder what is
// shown around it. Escaped: the C0 controls and DEL as "\n", "\r", "\t" or
// "\x1b"; the C1 controls, U+2028 and U+2029, and the direction marks,
// overrides and isolates (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069) as "\u009b", "\u202e"; and each byte that is not part of
// well-formed UTF-8 (a stray or truncated sequence, an overlong form, a
// surrogate, past U+10FFFF) as "\x9b". Every other character is kept.
inline constexpr size_t kLogQuoteBytes = 200;
// The bound for a path of the file system, which is never cut short.
inline constexpr size_t kLogQuotePathBytes = 4096;
std::string logQuote(std::string_view text, size_t maxBytes = kLogQuoteBytes);

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink and returns the previous one (empty = stderr).
LogSink setLogSink(LogSink sink);

}  // namespace kit
