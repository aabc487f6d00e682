#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "support/RealTime.h"

namespace audiotest {

// A sine tone of `ms` milliseconds at `amplitude` (0..1), interleaved.
inline std::vector<int16_t> tone(double ms, int rate = 44100, int channels = 1, double amplitude = 0.5,
                                 double hz = 440) {
  auto frames = static_cast<size_t>(ms * rate / 1000.0);
  std::vector<int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    auto v = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * f / rate)));
    for (int c = 0; c < channels; ++c) out[f * channels + c] = v;
  }
  return out;
}

// Ogg Vorbis bytes of interleaved samples, with optional comments.
inline std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& samples, int channels, int rate,
                                      const std::map<std::string, std::string>& comments = {}) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.1f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto& [k, v] : comments) vorbis_comment_add_tag(&vc, k.c_str(), v.c_str());
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  ogg_page og;
  auto appendPage = [&] {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  while (ogg_stream_flush(&os, &og)) appendPage();
  auto drain = [&] {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) appendPage();
      }
    }
  };
  size_t frames = samples.size() / channels;
  for (size_t at = 0; at < frames; at += 1024) {
    int n = static_cast<int>(std::min<size_t>(1024, frames - at));
    float** buf = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buf[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) appendPage();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

using Bytes = std::vector<uint8_t>;

// The pages of an Ogg stream, each whole (header and body).
inline std::vector<Bytes> pagesOf(const Bytes& bytes) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  std::vector<Bytes> pages;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    Bytes whole(page.header, page.header + page.header_len);
    whole.insert(whole.end(), page.body, page.body + page.body_len);
    pages.push_back(std::move(whole));
  }
  ogg_sync_clear(&sync);
  return pages;
}

// A page changed by hand, its checksum made right again.
inline Bytes resealed(Bytes page) {
  std::fill(page.begin() + 22, page.begin() + 26, 0);
  const long headerLength = 27 + page[26];
  ogg_page og{page.data(), headerLength, page.data() + headerLength, static_cast<long>(page.size()) - headerLength};
  ogg_page_checksum_set(&og);
  return page;
}

inline Bytes join(const std::vector<Bytes>& pages) {
  Bytes out;
  for (const Bytes& p : pages) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Ogg bytes whose last page says the stream ends at `frames`, whatever the
// pages before it hold: the announced length is that page's granule
// position (bytes 6-13 of its header, little-endian).
inline Bytes sayingFrames(const Bytes& bytes, int64_t frames) {
  std::vector<Bytes> pages = pagesOf(bytes);
  Bytes& last = pages.back();
  for (int i = 0; i < 8; ++i) last[6 + i] = static_cast<uint8_t>(uint64_t(frames) >> (8 * i));
  last = resealed(last);
  return join(pages);
}

// Runs the frame loop's posted tasks until `done` holds or the deadline
// passes (generous, only a fault reaches it on however busy a machine: these
// tests check order and counts, not speed).
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = support::kRealTimeBound) {
  kit::runMainThreadTasks();
  return support::waitUntil(done, [] { kit::runMainThreadTasks(); }, std::chrono::milliseconds(2), deadline);
}

// Runs posted tasks for a while, to see that nothing more arrives.
inline void runFor(std::chrono::milliseconds span) {
  runUntil([] { return false; }, span);
}

// Once no channel is left, every "soundComplete" has been posted: running
// the posted tasks then delivers all there will ever be, however late the
// audio thread got to them.
inline bool settleChannels() {
  bool settled = runUntil([] { return kit::Audio::activeChannels() == 0; });
  kit::runMainThreadTasks();
  return settled;
}

// How often a run of positions went back: the loop restarts it saw.
inline int countWraps(const std::vector<double>& positions) {
  int n = 0;
  for (size_t i = 1; i < positions.size(); ++i) n += positions[i] < positions[i - 1];
  return n;
}

// How many different positions were seen strictly between two points: two
// or more say that the position moved while the sound played.
inline size_t distinctBetween(std::vector<double> positions, double from, double to) {
  std::erase_if(positions, [&](double p) { return p <= from || p >= to; });
  std::sort(positions.begin(), positions.end());
  return static_cast<size_t>(std::unique(positions.begin(), positions.end()) - positions.begin());
}

// Two positions of one moment: `b` is read between two reads of `a` that
// lie within `slackMs` of each other. A thread held up between the reads
// (which would pair positions of different moments) gives none; read again.
struct PositionPair {
  double a, b;
};
inline std::optional<PositionPair> readTogether(const std::function<double()>& a, const std::function<double()>& b,
                                                double slackMs = 1) {
  double a0 = a();
  double pb = b();
  double a1 = a();
  if (a1 - a0 > slackMs || a1 < a0) return std::nullopt;
  return PositionPair{(a0 + a1) / 2, pb};
}

// Collects the logged lines while alive.
class LogCapture {
 public:
  LogCapture() {
    previous_ = kit::setLogSink([this](kit::LogLevel level, std::string_view line) {
      std::lock_guard lock(mutex_);
      if (level != kit::LogLevel::Info) lines_.emplace_back(line);
    });
  }
  ~LogCapture() { kit::setLogSink(previous_); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  kit::LogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A folder of its own under the system's temporary folder, removed after.
class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("audio_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace audiotest
