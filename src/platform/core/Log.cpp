#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace kit {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void log(LogLevel level, std::string_view message) {
  std::lock_guard lock(logMutex());
  if (sink()) {
    sink()(level, message);
    return;
  }
  const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(message.size()), message.data());
}

std::string logQuote(std::string_view text, size_t maxBytes) {
  size_t kept = std::min(text.size(), maxBytes);
  // A cut lands on the first byte of a sequence, not inside one.
  if (kept < text.size())
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
  std::string out;
  out.reserve(kept + 16);
  for (unsigned char c : text.substr(0, kept)) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  if (kept < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

LogSink setLogSink(LogSink s) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace kit
