#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/core/Utf8.h"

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

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Characters a terminal or a text viewer acts on rather than shows: the C1
// controls (U+009B starts a terminal command as ESC [ does), the line and
// paragraph separators some viewers break lines at, and the marks,
// overrides and isolates that reorder the text around them.
bool actedOn(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void appendByte(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

void appendCodePoint(std::string& out, char32_t c) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

}  // namespace

std::string logQuote(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 16);
  size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const size_t length = utf8Next(text, at, c);
    // A cut lands before a whole sequence, never inside one.
    if (at + length > maxBytes) break;
    const unsigned char first = static_cast<unsigned char>(text[at]);
    if (length == 1 && first >= 0x80) {
      appendByte(out, first);  // not UTF-8: a byte of no character
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      appendByte(out, first);
    } else if (actedOn(c)) {
      appendCodePoint(out, c);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

LogSink setLogSink(LogSink s) {
  std::lock_guard lock(logMutex());
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace kit
