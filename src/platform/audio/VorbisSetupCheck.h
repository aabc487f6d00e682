#pragma once

#include <string>

namespace kit {

// Checks the third header of a Vorbis stream (its codebooks, floors and
// residues) for what the system's libvorbis handles unsafely: a codebook
// whose codeword lengths make no prefix code is refused when decoding
// starts, but left behind zeroed, and decoding after a seek then divides by
// its zero dimensions; a residue whose classification codebook has no
// dimensions does the same at once. Reads the header as far as the
// residues. Returns why the header cannot be decoded safely, or "" when it
// can.
std::string checkVorbisSetup(const unsigned char* packet, long bytes);

}  // namespace kit
