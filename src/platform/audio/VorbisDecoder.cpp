#include "platform/audio/VorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kit {

// The byte source behind the decoder: a file or a shared memory block.
struct VorbisDecoder::Impl {
  OggVorbis_File vf{};
  bool opened = false;
  std::FILE* file = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  size_t cursor = 0;

  ~Impl() {
    if (opened) ov_clear(&vf);
    if (file) std::fclose(file);
  }

  static size_t readFn(void* dst, size_t size, size_t count, void* self) {
    auto* s = static_cast<Impl*>(self);
    if (s->file) return std::fread(dst, size, count, s->file);
    size_t want = size * count;
    size_t left = s->bytes->size() - s->cursor;
    size_t n = std::min(want, left);
    if (n > 0) std::memcpy(dst, s->bytes->data() + s->cursor, n);
    s->cursor += n;
    return size ? n / size : 0;
  }

  static int seekFn(void* self, ogg_int64_t offset, int whence) {
    auto* s = static_cast<Impl*>(self);
    if (s->file) return std::fseek(s->file, static_cast<long>(offset), whence);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->cursor)
                                                               : static_cast<int64_t>(s->bytes->size());
    int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(s->bytes->size())) return -1;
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
    impl->file = std::fopen(origin.path.c_str(), "rb");
    if (!impl->file) {
      error = "cannot open the file";
      return nullptr;
    }
  }
  ov_callbacks callbacks{&Impl::readFn, &Impl::seekFn, nullptr, &Impl::tellFn};
  int rc = ov_open_callbacks(impl.get(), &impl->vf, nullptr, 0, callbacks);
  if (rc != 0) {
    error = openErrorText(rc);
    return nullptr;
  }
  impl->opened = true;
  const vorbis_info* info = ov_info(&impl->vf, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    error = "damaged Vorbis header";
    return nullptr;
  }
  auto dec = std::unique_ptr<VorbisDecoder>(new VorbisDecoder(std::move(impl)));
  dec->channels_ = info->channels;
  dec->sampleRate_ = static_cast<int>(info->rate);
  ogg_int64_t total = ov_pcm_total(&dec->impl_->vf, -1);
  dec->frames_ = total > 0 ? total : 0;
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

std::vector<int16_t> VorbisDecoder::readAll(bool& damaged) {
  damaged = false;
  std::vector<int16_t> out;
  out.reserve(static_cast<size_t>(frames_ * channels_));
  std::vector<int16_t> chunk(static_cast<size_t>(4096 * channels_));
  for (;;) {
    int64_t n = read(chunk.data(), 4096);
    if (n < 0) {
      damaged = true;
      break;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk.begin(), chunk.begin() + n * channels_);
  }
  return out;
}

}  // namespace kit
