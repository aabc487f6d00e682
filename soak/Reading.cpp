#include "Reading.h"

namespace soak {

namespace {

double mb(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A stack of the depot is a short header and its frames, at most 30 of them
// (the sanitizer's default depth).
constexpr double kDepotBytesPerStack = 256;

}  // namespace

Figures figures(const RawReading& raw, HeapForm form) {
  Figures f;
  f.heapMb = mb(raw.heapBytes);
  f.driverMb = mb(raw.driverBytes);
  f.largeMb = mb(raw.largeBytes);
  f.gameHeapMb = f.heapMb - f.driverMb;
  f.gameAnonymousKb = static_cast<double>(raw.anonymousKb) - f.driverMb * 1024;
  f.depotKb = static_cast<double>(raw.depotStacks) * kDepotBytesPerStack / 1024;
  // The sanitizer allocator's resident space is left out rather than the
  // heap's live bytes: it keeps the pages that held freed blocks, scattered
  // as the heap's history left them, megabytes more or less from one reading
  // to the next. The large blocks lie outside it.
  if (form == HeapForm::Sanitizer)
    f.outsideKb = static_cast<double>(raw.anonymousKb - raw.sanitizerKb) - f.largeMb * 1024 - f.depotKb;
  else
    f.outsideKb = f.gameAnonymousKb - f.gameHeapMb * 1024;
  f.pixelsMb = mb(raw.pixelBytes);
  f.textureMb = mb(raw.textureBytes);
  f.glBufferMb = mb(raw.glBufferBytes);
  // A picture the game keeps counts once: as pixels until it is first
  // drawn, then as a texture.
  f.heldKb = (f.gameHeapMb + f.textureMb) * 1024 + f.outsideKb;
  return f;
}

Reading reading(const RawReading& raw, HeapForm form) {
  const Figures f = figures(raw, form);
  Reading r;
  r.heapKb = f.gameHeapMb * 1024;
  r.textureKb = f.textureMb * 1024;
  r.outsideKb = f.outsideKb;
  r.heldKb = f.heldKb;
  r.threads = raw.threads;
  r.glTextures = raw.glTextures;
  r.glPrograms = raw.glPrograms;
  r.soundSources = static_cast<double>(raw.soundSources);
  r.soundBuffers = static_cast<double>(raw.soundBuffers);
  r.cachedSoundBuffers = static_cast<double>(raw.cachedSoundBuffers);
  return r;
}

}  // namespace soak
