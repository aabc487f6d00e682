#include "platform/audio/VorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/audio/VorbisSetupCheck.h"
#include "platform/storage/RegularFile.h"

namespace kit {

// The byte source behind the decoder: a file or a shared memory block.
struct VorbisDecoder::Impl {
  OggVorbis_File vf{};
  bool opened = false;
  std::FILE* file = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  size_t cursor = 0;
  // The decoder sees only the bytes before the first damaged or misplaced
  // page (see cleanLength).
  int64_t limit = INT64_MAX;

  ~Impl() {
    if (opened) ov_clear(&vf);
    if (file) std::fclose(file);
  }

  int64_t end() const {
    if (file) return limit;
    return std::min<int64_t>(limit, static_cast<int64_t>(bytes->size()));
  }

  static size_t readFn(void* dst, size_t size, size_t count, void* self) {
    auto* s = static_cast<Impl*>(self);
    if (size == 0) return 0;
    if (s->file) {
      long at = std::ftell(s->file);
      if (at < 0) return 0;
      int64_t left = std::max<int64_t>(0, s->limit - at);
      return std::fread(dst, size, std::min<int64_t>(count, left / static_cast<int64_t>(size)), s->file);
    }
    size_t want = size * count;
    size_t left = static_cast<size_t>(std::max<int64_t>(0, s->end() - static_cast<int64_t>(s->cursor)));
    size_t n = std::min(want, left);
    if (n > 0) std::memcpy(dst, s->bytes->data() + s->cursor, n);
    s->cursor += n;
    return size ? n / size : 0;
  }

  static int seekFn(void* self, ogg_int64_t offset, int whence) {
    auto* s = static_cast<Impl*>(self);
    if (s->file) {
      if (whence == SEEK_END && s->limit != INT64_MAX)
        return std::fseek(s->file, static_cast<long>(s->limit + offset), SEEK_SET);
      return std::fseek(s->file, static_cast<long>(offset), whence);
    }
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->cursor) : s->end();
    int64_t to = base + offset;
    if (to < 0 || to > s->end()) return -1;
    s->cursor = static_cast<size_t>(to);
    return 0;
  }

  static long tellFn(void* self) {
    auto* s = static_cast<Impl*>(self);
    if (s->file) return std::ftell(s->file);
    return static_cast<long>(s->cursor);
  }
};

namespace {

// How many leading bytes form a sound sequence of Ogg pages, and what ends
// it when that is not the end of the data. libogg trusts what it was given
// too far: pages of other streams, missing pages or junk between pages can
// make it move memory by a negative length when the decoder seeks (the
// decoder seeks on its own while opening). So the decoder is shown only the
// first part in which every page is whole and checked, follows the previous
// page of its stream, and streams follow one another without mixing, each
// with a setup header libvorbis can decode safely (checkVorbisSetup). A
// file cut short (its last page incomplete) is whole up to that page.
struct CleanPart {
  int64_t length = 0;
  std::string damage;  // empty when the part is the whole data
};

CleanPart cleanLength(const std::function<size_t(char*, size_t)>& read) {
  CleanPart part;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  bool inStream = false, ended = false;
  long serial = 0, lastPage = 0;
  int64_t at = 0, streamStart = 0;
  // The current stream's first three packets, its headers.
  ogg_stream_state headers;
  ogg_stream_init(&headers, 0);
  int headerPackets = 0;
  auto stop = [&](std::string why) {
    part.damage = std::move(why) + " at byte " + std::to_string(at);
    return false;
  };
  auto checkHeaders = [&](ogg_page& page) {
    if (headerPackets >= 3) return true;
    ogg_stream_pagein(&headers, &page);
    ogg_packet packet;
    while (headerPackets < 3 && ogg_stream_packetout(&headers, &packet) == 1) {
      if (++headerPackets < 3) continue;
      std::string problem = checkVorbisSetup(packet.packet, packet.bytes);
      if (problem.empty()) continue;
      at = streamStart;  // the whole stream goes
      return stop("damaged Vorbis setup header (" + problem + ")");
    }
    return true;
  };
  auto take = [&](ogg_page& page) {
    const long pageSerial = ogg_page_serialno(&page), number = ogg_page_pageno(&page);
    if (ogg_page_bos(&page)) {
      if (inStream && !ended) return stop("a stream starts inside another");
      if (number != 0) return stop("a stream starts at page " + std::to_string(number));
      inStream = true, ended = false, serial = pageSerial, lastPage = 0;
      streamStart = at;
      ogg_stream_reset_serialno(&headers, static_cast<int>(pageSerial));
      headerPackets = 0;
    } else {
      if (!inStream) return stop("a page before any stream start");
      if (ended) return stop("a page after the end of its stream");
      if (pageSerial != serial) return stop("a page of another stream");
      if (number != lastPage + 1) return stop("page " + std::to_string(number) + " after page " + std::to_string(lastPage));
      lastPage = number;
    }
    if (ogg_page_eos(&page)) ended = true;
    return checkHeaders(page);
  };
  bool going = true;
  while (going) {
    char* buffer = ogg_sync_buffer(&sync, 65536);
    if (!buffer) break;
    size_t n = read(buffer, 65536);
    if (n == 0) break;
    ogg_sync_wrote(&sync, static_cast<long>(n));
    ogg_page page;
    for (long r; going && (r = ogg_sync_pageseek(&sync, &page)) != 0;) {
      if (r < 0) {
        going = stop(std::to_string(-r) + " bytes that are no Ogg page");
        break;
      }
      going = take(page);
      if (going) at += r;
    }
  }
  ogg_sync_clear(&sync);
  ogg_stream_clear(&headers);
  part.length = at;
  return part;
}

std::string openErrorText(int code) {
  switch (code) {
    case OV_EREAD: return "cannot read the data";
    case OV_ENOTVORBIS: return "not Ogg Vorbis audio";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    default: return "damaged Ogg Vorbis data";
  }
}
}  // namespace

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(const AudioOrigin& origin, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (origin.inMemory()) {
    impl->bytes = origin.bytes;
  } else {
    RegularFile::Result opened;
    impl->file = RegularFile::openStream(origin.path, opened);
    if (!impl->file) {
      error = "cannot open the file (" + opened.error + ")";
      return nullptr;
    }
  }
  CleanPart clean = cleanLength([&](char* to, size_t n) { return Impl::readFn(to, 1, n, impl.get()); });
  if (clean.length == 0) {
    error = clean.damage.empty() ? "not Ogg Vorbis audio" : "not Ogg Vorbis audio (" + clean.damage + ")";
    return nullptr;
  }
  impl->limit = clean.length;
  if (Impl::seekFn(impl.get(), 0, SEEK_SET) != 0) {
    error = "cannot read the data";
    return nullptr;
  }
  ov_callbacks callbacks{&Impl::readFn, &Impl::seekFn, nullptr, &Impl::tellFn};
  int rc = ov_open_callbacks(impl.get(), &impl->vf, nullptr, 0, callbacks);
  if (rc != 0) {
    error = openErrorText(rc);
    if (!clean.damage.empty()) error += " (" + clean.damage + ")";
    return nullptr;
  }
  impl->opened = true;
  const vorbis_info* info = ov_info(&impl->vf, -1);
  if (!info) {
    error = "damaged Vorbis header";
    return nullptr;
  }
  if (info->channels < kFewestChannels || info->channels > kMostChannels) {
    error = "its header says " + std::to_string(info->channels) + " channels; only " +
            std::to_string(kFewestChannels) + " to " + std::to_string(kMostChannels) + " are played";
    return nullptr;
  }
  if (info->rate < kLowestRate || info->rate > kHighestRate) {
    error = "its header says a sample rate of " + std::to_string(info->rate) + " Hz; only " +
            std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) + " Hz are played";
    return nullptr;
  }
  auto dec = std::unique_ptr<VorbisDecoder>(new VorbisDecoder(std::move(impl)));
  dec->channels_ = info->channels;
  dec->sampleRate_ = static_cast<int>(info->rate);
  ogg_int64_t total = ov_pcm_total(&dec->impl_->vf, -1);
  dec->frames_ = total > 0 ? total : 0;
  dec->damage_ = std::move(clean.damage);
  return dec;
}

VorbisDecoder::VorbisDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VorbisDecoder::~VorbisDecoder() = default;

std::string VorbisDecoder::comment(const std::string& field) const {
  vorbis_comment* vc = ov_comment(&impl_->vf, -1);
  if (!vc) return {};
  const char* v = vorbis_comment_query(vc, field.c_str(), 0);
  return v ? std::string(v) : std::string();
}

int64_t VorbisDecoder::read(int16_t* out, int64_t maxFrames) {
  const int64_t frameBytes = 2LL * channels_;
  int64_t want = maxFrames * frameBytes;
  int64_t got = 0;
  char* dst = reinterpret_cast<char*>(out);
  while (got < want) {
    int link = 0;
    int chunk = static_cast<int>(std::min<int64_t>(want - got, 1 << 16));
    long n = ov_read(&impl_->vf, dst + got, chunk, 0, 2, 1, &link);
    if (n == OV_HOLE) continue;  // a gap in the data; decoding resumes after it
    if (n < 0) return got > 0 ? got / frameBytes : -1;
    if (n == 0) break;
    // A chained stream whose later link changes the layout cannot go on as
    // one sound.
    const vorbis_info* info = ov_info(&impl_->vf, link);
    if (!info || info->channels != channels_) return got > 0 ? got / frameBytes : -1;
    got += n;
  }
  return got / frameBytes;
}

bool VorbisDecoder::seek(int64_t frame) { return ov_pcm_seek(&impl_->vf, frame) == 0; }

VorbisDecoder::Decoded VorbisDecoder::readAll(int64_t mostFrames) {
  Decoded out;
  mostFrames = std::max<int64_t>(0, mostFrames);
  // The announced length and layout are only hints: a damaged stream may
  // claim hours of 255 channels. Room for at most 16 M samples is made ahead.
  constexpr int64_t kMostReserved = int64_t(1) << 24;
  const int64_t expected = std::min({frames_, mostFrames, kMostReserved});
  out.samples.reserve(static_cast<size_t>(std::min(expected * channels_, kMostReserved)));
  constexpr int64_t kChunk = 4096;
  std::vector<int16_t> chunk(static_cast<size_t>(kChunk * channels_));
  for (;;) {
    const int64_t taken = static_cast<int64_t>(out.samples.size()) / channels_;
    // One frame past the bound tells a sound that ends there from one cut.
    const int64_t left = mostFrames - taken;
    int64_t n = read(chunk.data(), left < kChunk ? left + 1 : kChunk);
    if (n < 0) {
      out.damaged = true;
      break;
    }
    if (n == 0) break;
    if (taken + n > mostFrames) {
      out.cut = true;
      n = mostFrames - taken;
    }
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + n * channels_);
    if (out.cut) break;
  }
  return out;
}

}  // namespace kit
