/*
 * Encodes mono float samples into a complete Ogg Vorbis file in memory. Samples go to the Vorbis
 * encoder in chunks, the blocks it finishes become packets, and the Ogg stream gathers packets
 * into pages that are appended to the result. The order is fixed: headers first, then audio, then
 * the end mark and a last flush.
 */
#include "OggVorbis.h"

#include <algorithm>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

namespace assetgen {

namespace {

// Copies at once, because the page points into the stream's buffers, which later calls reuse.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& mono, int rate, uint32_t serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Quality 0 (about 64 kbit/s mono) keeps the hour of song audio small.
  if (vorbis_encode_init_vbr(&info, 1, rate, 0.0f) != 0) {
    // The info structure must be cleared even when the setup fails.
    vorbis_info_clear(&info);
    throw std::runtime_error("vorbis encoder refused its settings");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // Masked to 31 bits so that the serial fits a non-negative int.
  ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

  std::vector<uint8_t> out;
  ogg_packet header, commentHeader, codeHeader;
  // A decoder needs these three packets before any audio. They are flushed to pages at once, since
  // the Vorbis format wants audio to begin on a fresh page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

  // Takes out all that the encoder has ready; it must run after each write. pageout gives only
  // pages that are full enough, so a remainder can wait in the stream.
  auto drain = [&]() {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
      }
    }
  };

  const size_t chunk = 4096;
  for (size_t at = 0; at < mono.size(); at += chunk) {
    // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
    size_t n = std::min(chunk, mono.size() - at);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    std::copy(mono.begin() + at, mono.begin() + at + n, buffer[0]);
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
  }
  // Zero samples mean the end of the input: the encoder then releases its remaining blocks and
  // marks the last packet. The flush below writes out the final, partly filled page.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

  // Released in reverse order of setup, as the block depends on the encoder state and that on the
  // info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace assetgen
