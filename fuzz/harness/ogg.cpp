// Ogg Vorbis audio held in memory, as a sound loads it, then decoded as a
// player does: all of it, and after seeks back and forth.
#include <memory>

#include "../FuzzSupport.h"
#include "platform/audio/AudioData.h"
#include "platform/audio/VorbisDecoder.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  kit::AudioOrigin origin{{}, std::make_shared<const std::vector<uint8_t>>(fuzz::bytes(data, size))};
  std::string error;
  auto decoder = kit::VorbisDecoder::open(origin, error);
  if (!decoder) return 0;
  decoder->comment("TITLE");
  bool damaged = false;
  decoder->readAll(damaged);
  std::vector<int16_t> some(1024 * static_cast<size_t>(decoder->channels()));
  for (int64_t to : {int64_t(0), decoder->frames() / 2, decoder->frames(), decoder->frames() + 1000, int64_t(7)}) {
    decoder->seek(to);
    decoder->read(some.data(), 1024);
  }
  kit::AudioData::load(origin, "fuzzed", kit::AudioLoading::Decode);
  return 0;
}
