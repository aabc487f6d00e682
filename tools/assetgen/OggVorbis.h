#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// Ogg Vorbis bytes of a mono signal, with fixed encoder settings and the
// given stream serial, so that equal input gives equal bytes.
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& mono, int rate, uint32_t serial);

}  // namespace assetgen
