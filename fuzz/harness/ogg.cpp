// Ogg Vorbis audio held in memory, as a sound loads it, then decoded as a
// player does: all of it, and after seeks back and forth.
#include <ogg/ogg.h>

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
  decoder->readAll(static_cast<int64_t>(kit::AudioData::kMostDecodedMs / 1000 * decoder->sampleRate()));
  std::vector<int16_t> some(1024 * static_cast<size_t>(decoder->channels()));
  for (int64_t to : {int64_t(0), decoder->frames() / 2, decoder->frames(), decoder->frames() + 1000, int64_t(7)}) {
    decoder->seek(to);
    decoder->read(some.data(), 1024);
  }
  kit::AudioData::load(origin, "fuzzed", kit::AudioLoading::Decode);
  return 0;
}

#ifdef PXE_FUZZ_ENGINE
// Nearly every mutation breaks a page's checksum, and the page is then only
// junk to the page check: the damage would never reach what lies behind it.
// So most mutated inputs get their whole pages' checksums made right again,
// and damaged page contents, orders and streams reach the decoder.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 4 == 0) return size;
  for (size_t at = 0; at + 27 <= size;) {
    if (data[at] != 'O' || data[at + 1] != 'g' || data[at + 2] != 'g' || data[at + 3] != 'S') {
      ++at;
      continue;
    }
    const size_t headerLength = 27 + data[at + 26];
    if (at + headerLength > size) break;
    size_t bodyLength = 0;
    for (size_t i = 27; i < headerLength; ++i) bodyLength += data[at + i];
    if (at + headerLength + bodyLength > size) break;
    ogg_page page{data + at, long(headerLength), data + at + headerLength, long(bodyLength)};
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
  return size;
}
#endif
