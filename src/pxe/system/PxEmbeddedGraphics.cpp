/*
 * Loads the engine's pictures and layout text from the asset tree, with a substitute when that
 * fails. The picture makers share loadEngineBitmap, which returns a bitmap even on failure, so
 * their callers need no null check.
 */
#include "pxe/system/PxEmbeddedGraphics.h"

#include <mutex>
#include <set>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"

namespace pxe {

std::shared_ptr<kit::BitmapData> decodeEngineBitmap(const std::string& assetId) {
  auto bytes = kit::Assets::getBytes(kit::Input::EngineFile, assetId);
  // A damaged picture is reported by the decoder.
  return bytes ? kit::BitmapData::fromBytes(bytes->data(), bytes->size(), assetId) : nullptr;
}

namespace {

void reportMissingOnce(const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  // insert reports true only for a message not yet in the set; the lock lets several threads ask
  // at once.
  if (reported.insert(message).second) kit::logWarning(message);
}

}  // namespace

std::shared_ptr<kit::BitmapData> loadEngineBitmap(const std::string& assetId) {
  // Existence is tested apart from decoding so that a damaged file, already reported by the
  // decoder, is not also called missing. Both cases end at the blank pixel.
  if (kit::Assets::exists(assetId)) {
    if (auto bitmap = decodeEngineBitmap(assetId)) return bitmap;
  } else {
    reportMissingOnce("engine picture missing, drawn blank: " + assetId);
  }
  return std::make_shared<kit::BitmapData>(1, 1, true, 0);
}

std::shared_ptr<kit::BitmapData> GraphicLogoLight::create(int, int, bool, uint32_t) { return loadEngineBitmap(assetId); }
std::shared_ptr<kit::BitmapData> GraphicLogoCorners::create(int, int, bool, uint32_t) {
  return loadEngineBitmap(assetId);
}
std::shared_ptr<kit::BitmapData> GraphicLogo::create(int, int, bool, uint32_t) { return loadEngineBitmap(assetId); }
std::shared_ptr<kit::BitmapData> GraphicVirtualInput::create(int, int, bool, uint32_t) {
  return loadEngineBitmap(assetId);
}

std::vector<uint8_t> VirtualInputData::create(size_t) {
  // Moves the buffer out of the local result instead of copying it.
  if (auto bytes = kit::Assets::getBytes(kit::Input::EngineFile, assetId)) return std::move(*bytes);
  reportMissingOnce(std::string("engine file missing, read as empty: ") + assetId);
  return {};
}

}  // namespace pxe
