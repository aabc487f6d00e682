#pragma once

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/MainThread.h"
#include "support/RealTime.h"

namespace videotest {

// A scratch folder with small clips made by Debian's ffmpeg; removed again
// at the end. Clips are made once per folder and name.
class Clips {
 public:
  Clips() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pxe-video-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~Clips() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Clips(const Clips&) = delete;
  Clips& operator=(const Clips&) = delete;

  static bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

  const std::filesystem::path& dir() const { return dir_; }

  // ffmpeg's test pattern (a counter and a moving gradient, so every frame
  // differs): `width` x `height`, `fps` frames a second for `seconds`.
  // Extension .mp4 gives MPEG-4 video, .webm VP8. With `tone`, a sine track
  // goes along. The empty path when ffmpeg failed.
  std::filesystem::path pattern(const std::string& name, int width, int height, int fps, double seconds,
                                bool tone = false) {
    std::filesystem::path out = dir_ / name;
    if (std::filesystem::exists(out)) return out;
    const bool webm = out.extension() == ".webm";
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" +
                      std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(fps) +
                      ":duration=" + std::to_string(seconds);
    if (tone) cmd += " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds);
    cmd += " -pix_fmt yuv420p -threads 1";
    cmd += webm ? " -c:v libvpx -b:v 200k -deadline realtime" : " -c:v mpeg4 -q:v 5";
    cmd += tone ? (webm ? " -c:a libvorbis" : " -c:a aac") : " -an";
    cmd += " '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return out;
  }

  // A file with the given bytes (damaged or empty clips).
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    std::filesystem::path out = dir_ / name;
    std::filesystem::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
  }

 private:
  std::filesystem::path dir_;
};

// Runs the frame loop's posted tasks until `done` or `seconds` of waiting (a
// bound only a fault reaches, on however busy a machine); true when `done` came.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 60) {
  kit::runMainThreadTasks();
  return support::waitUntil(done, [] { kit::runMainThreadTasks(); }, std::chrono::milliseconds(2),
                            std::chrono::milliseconds(std::llround(seconds * 1000)));
}

// Runs the posted tasks for `seconds` whatever happens.
inline void pumpFor(double seconds) {
  pumpUntil([] { return false; }, seconds);
}

// Noise that no demuxer recognises, from a fixed seed.
inline std::string noise(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

}  // namespace videotest
