#include "Reading.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace soak {
namespace {

// A song's raw figures as a case states them: the heap counters' in kB, to
// be read in bytes.
struct Stated {
  long totalKb, anonymousKb, sanitizerKb;
  int threads;
  double heapKb, driverKb, largeKb;
  long depotStacks, depotMb;
  double pixelsKb, textureKb, glBufferKb;
  size_t soundSources, soundBuffers, cachedSoundBuffers;
  int glTextures, glPrograms;
  size_t graphics;

  RawReading raw() const {
    auto bytes = [](double kb) { return static_cast<int64_t>(kb * 1024); };
    return {.totalKb = totalKb,
            .anonymousKb = anonymousKb,
            .sanitizerKb = sanitizerKb,
            .threads = threads,
            .heapBytes = bytes(heapKb),
            .driverBytes = bytes(driverKb),
            .largeBytes = bytes(largeKb),
            .depotStacks = depotStacks,
            .depotMb = depotMb,
            .pixelBytes = bytes(pixelsKb),
            .textureBytes = bytes(textureKb),
            .glBufferBytes = bytes(glBufferKb),
            .soundSources = soundSources,
            .soundBuffers = soundBuffers,
            .cachedSoundBuffers = cachedSoundBuffers,
            .glTextures = glTextures,
            .glPrograms = glPrograms,
            .graphics = graphics};
  }
};

// A value of its own in every field, none a whole number of the next unit
// up: a field read in another's place, or in a unit 1024 times off, changes
// what comes out. The figures only the sanitizer build reads (its space,
// its depot, the large blocks) are set for both forms of the heap, to show
// the other form leaves them alone.
const Stated kDistinct = {.totalKb = 700001, .anonymousKb = 500000, .sanitizerKb = 300000, .threads = 31,
                          .heapKb = 81920.5, .driverKb = 20480.25, .largeKb = 4096.75, .depotStacks = 12000,
                          .depotMb = 7, .pixelsKb = 1536.5, .textureKb = 6144.5, .glBufferKb = 768.25,
                          .soundSources = 5, .soundBuffers = 9, .cachedSoundBuffers = 6, .glTextures = 17, .glPrograms = 23, .graphics = 41};
// At the size of a drawn song under the sanitizers: hundreds of MB, odd
// numbers of bytes (235113293, 62830719, 201714303; 125619713, 50227097,
// 104961), which a float or a count of whole kB would not keep.
const Stated kDrawnSong = {.totalKb = 683600, .anonymousKb = 443536, .sanitizerKb = 72892, .threads = 39,
                           .heapKb = 229602.8251953125, .driverKb = 61358.1240234375, .largeKb = 196986.6240234375,
                           .depotStacks = 24817, .depotMb = 5, .pixelsKb = 122675.5009765625,
                           .textureKb = 49049.8994140625, .glBufferKb = 102.5009765625,
                           .soundSources = 2, .soundBuffers = 10, .cachedSoundBuffers = 7, .glTextures = 13, .glPrograms = 4, .graphics = 29};
// A heap of gigabytes: its bytes past what 32 bits hold.
const Stated kGigabytes = {.totalKb = 3801234, .anonymousKb = 3456789, .sanitizerKb = 2890123, .threads = 14,
                           .heapKb = 2411724.5, .driverKb = 1992294.25, .largeKb = 102400.75, .depotStacks = 61234,
                           .depotMb = 17, .pixelsKb = 40960.5, .textureKb = 215040.25, .glBufferKb = 2048.5,
                           .soundSources = 3, .soundBuffers = 12, .cachedSoundBuffers = 8, .glTextures = 211, .glPrograms = 19, .graphics = 187};

// The game's heap and anonymous memory leave the driver's blocks out; the
// depot counts 256 bytes a stack. Outside the heap, under the sanitizer:
// the anonymous memory less its space, the large blocks and the depot; with
// the C library's allocator: the anonymous memory less the driver's blocks
// and the game's heap (the large blocks among them). Held: the game's heap,
// its textures and the memory outside the heap.
TEST(SoakReading, RawFiguresConvertToTheVerdictsUnitsInEitherForm) {
  const struct {
    const char* name;
    const Stated& stated;
    HeapForm form;
    // Worked by hand.
    double gameHeapKb, gameAnonymousKb, depotKb, outsideKb, heldKb;
  } cases[] = {
      // 81920.5 - 20480.25; 500000 - 20480.25; 12000 / 4;
      // 500000 - 300000 - 4096.75 - 3000; 61440.25 + 6144.5 + 192903.25
      {"sanitizer", kDistinct, HeapForm::Sanitizer, 61440.25, 479519.75, 3000, 192903.25, 260488},
      // 479519.75 - 61440.25; 61440.25 + 6144.5 + 418079.5
      {"C library", kDistinct, HeapForm::CLibrary, 61440.25, 479519.75, 3000, 418079.5, 485664.25},
      // 229602.8251953125 - 61358.1240234375; 443536 - 61358.1240234375; 24817 / 4;
      // 443536 - 72892 - 196986.6240234375 - 6204.25; 168244.701171875 + 49049.8994140625 + 167453.1259765625
      {"sanitizer, a drawn song", kDrawnSong, HeapForm::Sanitizer, 168244.701171875, 382177.8759765625, 6204.25,
       167453.1259765625, 384747.7265625},
      // 382177.8759765625 - 168244.701171875; 168244.701171875 + 49049.8994140625 + 213933.1748046875
      {"C library, a drawn song", kDrawnSong, HeapForm::CLibrary, 168244.701171875, 382177.8759765625, 6204.25,
       213933.1748046875, 431227.775390625},
      // 2411724.5 - 1992294.25; 3456789 - 1992294.25; 61234 / 4;
      // 3456789 - 2890123 - 102400.75 - 15308.5; 419430.25 + 215040.25 + 448956.75
      {"sanitizer, gigabytes", kGigabytes, HeapForm::Sanitizer, 419430.25, 1464494.75, 15308.5, 448956.75,
       1083427.25},
      // 1464494.75 - 419430.25; 419430.25 + 215040.25 + 1045064.5
      {"C library, gigabytes", kGigabytes, HeapForm::CLibrary, 419430.25, 1464494.75, 15308.5, 1045064.5, 1679535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Stated& s = c.stated;
    const Figures f = figures(s.raw(), c.form);
    EXPECT_DOUBLE_EQ(f.heapMb, s.heapKb / 1024);
    EXPECT_DOUBLE_EQ(f.driverMb, s.driverKb / 1024);
    EXPECT_DOUBLE_EQ(f.largeMb, s.largeKb / 1024);
    EXPECT_DOUBLE_EQ(f.gameHeapMb, c.gameHeapKb / 1024);
    EXPECT_DOUBLE_EQ(f.gameAnonymousKb, c.gameAnonymousKb);
    EXPECT_DOUBLE_EQ(f.depotKb, c.depotKb);
    EXPECT_DOUBLE_EQ(f.outsideKb, c.outsideKb);
    EXPECT_DOUBLE_EQ(f.pixelsMb, s.pixelsKb / 1024);
    EXPECT_DOUBLE_EQ(f.textureMb, s.textureKb / 1024);
    EXPECT_DOUBLE_EQ(f.glBufferMb, s.glBufferKb / 1024);
    EXPECT_DOUBLE_EQ(f.heldKb, c.heldKb);

    const Reading r = reading(s.raw(), c.form);
    EXPECT_DOUBLE_EQ(r.heapKb, c.gameHeapKb);
    EXPECT_DOUBLE_EQ(r.textureKb, s.textureKb);
    EXPECT_DOUBLE_EQ(r.outsideKb, c.outsideKb);
    EXPECT_DOUBLE_EQ(r.heldKb, c.heldKb);
    EXPECT_EQ(r.threads, s.threads);
    EXPECT_EQ(r.glTextures, s.glTextures);
    EXPECT_EQ(r.glPrograms, s.glPrograms);
    EXPECT_EQ(r.soundSources, static_cast<double>(s.soundSources));
    EXPECT_EQ(r.soundBuffers, static_cast<double>(s.soundBuffers));
    EXPECT_EQ(r.cachedSoundBuffers, static_cast<double>(s.cachedSoundBuffers));
  }
}

}  // namespace
}  // namespace soak
