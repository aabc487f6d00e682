/*
 * Walks a Vorbis setup header field by field and returns an empty string when it passes, or a
 * short text naming the first problem. The sections must be read in stream order, codebooks,
 * time-domain entries, floors, then residues, because a field's width and position depend on the
 * ones before it. Most values are read just to move on; the codebook dimensions are kept for the
 * residue checks. Bits remembers running out of data, so loops can stop early and the last return
 * reports it.
 */
#include "platform/audio/VorbisSetupCheck.h"

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kit {

namespace {

// Bits needed for the value: 0 for 0, 1 for 1, 2 for 2 and 3, ...
int bitsFor(long value) {
  int bits = 0;
  while (value > 0) ++bits, value >>= 1;
  return bits;
}

// The largest r with r^dimensions <= entries (dimensions > 0).
long lookup1Values(long entries, long dimensions) {
  // Giving up once power passes entries keeps the product small enough for 64 bits, even with
  // thousands of dimensions.
  auto fits = [&](long r) {
    long long power = 1;
    for (long i = 0; i < dimensions; ++i) {
      power *= r;
      if (power > entries) return false;
    }
    return true;
  };
  long low = 0, high = entries + 1;  // fits(low), !fits(high) for entries >= 1
  // Without entries even 1 does not fit. For 100 entries and 2 dimensions the search narrows
  // 1..101 down to 10, as 11 * 11 is 121.
  if (!fits(1)) return 0;
  low = 1;
  while (high - low > 1) {
    long mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  return low;
}

// Once a read runs past the end, that read and all later ones give 0, so a 0 may mean missing data
// until ended() is asked.
class Bits {
 public:
  Bits(const unsigned char* data, long bytes) { oggpack_readinit(&buffer_, const_cast<unsigned char*>(data), bytes); }
  long read(int bits) {
    if (ended_ || bits == 0) return 0;
    long v = oggpack_read(&buffer_, bits);
    if (v < 0) ended_ = true;
    return v < 0 ? 0 : v;
  }
  bool ended() const { return ended_; }

 private:
  oggpack_buffer buffer_{};
  bool ended_ = false;
};

}  // namespace

std::string checkVorbisSetup(const unsigned char* packet, long bytes) {
  if (bytes < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return "no setup header";
  Bits in(packet + 7, bytes - 7);
  const char* endedEarly = "the setup header ends early";

  const long books = in.read(8) + 1;
  std::vector<long> dimensions(static_cast<size_t>(books));
  for (long i = 0; i < books && !in.ended(); ++i) {
    const std::string book = "codebook " + std::to_string(i);
    if (in.read(24) != 0x564342) return in.ended() ? endedEarly : book + " is damaged";
    const long dims = in.read(16), entries = in.read(24);
    dimensions[static_cast<size_t>(i)] = dims;
    // The codeword lengths must make a whole prefix code, as libvorbis
    // demands when it builds the decoding tables; a book it refuses there is
    // left zeroed, and a later retry (after a seek) decodes with it. Sums of
    // 2^-length, scaled by 2^32; one used entry alone is always a code.
    uint64_t kraft = 0;
    long used = 0;
    // Ordered runs can climb past length 32, where the shift count would be negative; such entries
    // count as used but add nothing.
    auto useLength = [&](long length, long count) {
      if (length <= 32) kraft += (uint64_t(1) << (32 - length)) * uint64_t(count);
      used += count;
    };
    if (in.read(1)) {  // lengths in order, as runs
      long length = in.read(5) + 1;
      for (long current = 0; current < entries && !in.ended(); ++length) {
        // The run's width shrinks with the entries left: 5 left take 3 bits, which can say up to
        // 7, hence the check below. At least one bit is read per pass, so zero runs cannot loop
        // forever.
        const long run = in.read(bitsFor(entries - current));
        current += run;
        if (current > entries) return book + " has more lengths than entries";
        useLength(length, run);
      }
    } else {
      const bool sparse = in.read(1);
      for (long e = 0; e < entries && !in.ended(); ++e)
        if (!sparse || in.read(1)) useLength(in.read(5) + 1, 1);
    }
    // Lengths 1, 2, 2 give 2^31 + 2^30 + 2^30 = 2^32 and pass; 2, 2, 2 fall short. A sum broken
    // off by the end of data is not judged.
    if (!in.ended() && used > 1 && kraft != (uint64_t(1) << 32))
      return book + " has codeword lengths that make no prefix code";
    const long lookup = in.read(4);
    if (lookup == 1 || lookup == 2) {
      if (dims == 0) return book + " has values but no dimensions";
      in.read(32);
      in.read(32);
      const int valueBits = static_cast<int>(in.read(4)) + 1;
      in.read(1);
      // With 100 entries of 2 dimensions, type 1 stores 10 values and type 2 stores 200.
      const long values = lookup == 1 ? lookup1Values(entries, dims) : entries * dims;
      for (long v = 0; v < values && !in.ended(); ++v) in.read(valueBits);
    } else if (lookup != 0) {
      return book + " has lookup type " + std::to_string(lookup);
    }
  }

  const long times = in.read(6) + 1;
  for (long i = 0; i < times; ++i)
    if (in.read(16) != 0) return in.ended() ? endedEarly : "a time-domain entry is not 0";

  const long floors = in.read(6) + 1;
  for (long i = 0; i < floors && !in.ended(); ++i) {
    const long type = in.read(16);
    if (type == 0) {
      in.read(8), in.read(16), in.read(16), in.read(6), in.read(8);
      const long floorBooks = in.read(4) + 1;
      for (long b = 0; b < floorBooks; ++b) in.read(8);
    } else if (type == 1) {
      const long partitions = in.read(5);
      std::vector<long> classOf(static_cast<size_t>(partitions));
      // Stays -1 without partitions, which leaves classDimensions empty.
      long maxClass = -1;
      for (auto& c : classOf) {
        c = in.read(4);
        if (c > maxClass) maxClass = c;
      }
      std::vector<long> classDimensions(static_cast<size_t>(maxClass + 1));
      for (auto& d : classDimensions) {
        d = in.read(3) + 1;
        const long subclasses = in.read(2);
        if (subclasses) in.read(8);
        for (long j = 0; j < (1L << subclasses); ++j) in.read(8);
      }
      in.read(2);
      const int rangeBits = static_cast<int>(in.read(4));
      for (long c : classOf)
        for (long j = 0; j < classDimensions[static_cast<size_t>(c)]; ++j) in.read(rangeBits);
    } else {
      return in.ended() ? endedEarly : "floor type " + std::to_string(type);
    }
  }

  const long residues = in.read(6) + 1;
  for (long i = 0; i < residues && !in.ended(); ++i) {
    const long type = in.read(16);
    if (type > 2) return in.ended() ? endedEarly : "residue type " + std::to_string(type);
    in.read(24), in.read(24), in.read(24);
    const long classifications = in.read(6) + 1;
    const long classBook = in.read(8);
    std::vector<long> cascade(static_cast<size_t>(classifications));
    for (auto& c : cascade) {
      const long low = in.read(3);
      // Each set bit stands for one book number read below: low 5 and high 2 make 21, bits 0, 2
      // and 4, so three reads.
      c = in.read(1) ? in.read(5) * 8 + low : low;
    }
    for (long c : cascade)
      for (int j = 0; j < 8; ++j)
        if (c & (1 << j)) in.read(8);
    // The zeros read after the end must not be judged as a real classBook.
    if (in.ended()) break;
    // Must come before the lookup in dimensions, which holds just `books` elements.
    if (classBook >= books) return "residue " + std::to_string(i) + " names a missing codebook";
    if (dimensions[static_cast<size_t>(classBook)] < 1)
      return "residue " + std::to_string(i) + " classifies with a codebook of no dimensions";
  }
  return in.ended() ? endedEarly : "";
}

}  // namespace kit
