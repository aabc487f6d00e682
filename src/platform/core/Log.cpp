#include "platform/core/Log.h"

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

LogSink setLogSink(LogSink s) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace kit
