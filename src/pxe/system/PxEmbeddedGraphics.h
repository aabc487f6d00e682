#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Input.h"

namespace kit {
class BitmapData;
}

namespace pxe {

// The largest engine file read. The engine's own pictures and layouts are
// a few kB each; the bound is there so that a file put in one's place
// cannot take all memory, and leaves room for a picture many times larger.
inline constexpr size_t kMaxEngineFileBytes = kit::inputBytes(kit::Input::EngineFile);

// The engine's built-in pictures. Each is known by its resource name and
// comes from the engine part of the asset tree; the size arguments of the
// makers are ignored, the picture brings its own. A missing or damaged
// picture is reported once and stands in as one transparent pixel.
std::shared_ptr<kit::BitmapData> loadEngineBitmap(const std::string& assetId);
// The same picture, or null when it is missing (silently) or damaged.
std::shared_ptr<kit::BitmapData> decodeEngineBitmap(const std::string& assetId);

// The soft blue glow behind the preloader's logo, 64 x 64.
struct GraphicLogoLight {
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_system__PxPreloader_GraphicLogoLight";
  static constexpr const char* assetId = "pxe/images/logo/light.png";
  static std::shared_ptr<kit::BitmapData> create(int width = 0, int height = 0, bool transparent = true,
                                                 uint32_t fillColor = 0xFFFFFFFF);
};

// The black vignette over the preloader, 64 x 64.
struct GraphicLogoCorners {
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_system__PxPreloader_GraphicLogoCorners";
  static constexpr const char* assetId = "pxe/images/logo/corners.png";
  static std::shared_ptr<kit::BitmapData> create(int width = 0, int height = 0, bool transparent = true,
                                                 uint32_t fillColor = 0xFFFFFFFF);
};

// The five-part logo as a picture, 100 x 100 (the splash draws it in vectors).
struct GraphicLogo {
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_system_GraphicLogo";
  static constexpr const char* assetId = "pxe/images/logo/logo.png";
  static std::shared_ptr<kit::BitmapData> create(int width = 0, int height = 0, bool transparent = true,
                                                 uint32_t fillColor = 0xFFFFFFFF);
};

// The on-screen gamepad picture, 399 x 183: buttons A, B, C, X, Y and the
// four arrows as three 44-pixel frames each (normal, highlighted, pressed),
// and the analog stick's base and knob. Its regions are VirtualInputData.
struct GraphicVirtualInput {
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_system_GraphicVirtualInput";
  static constexpr const char* assetId = "pxe/images/ui/virtualInput.png";
  static std::shared_ptr<kit::BitmapData> create(int width = 0, int height = 0, bool transparent = true,
                                                 uint32_t fillColor = 0xFFFFFFFF);
};

// The regions of GraphicVirtualInput as packer text ("name = x y width
// height", a line each). The length argument is ignored, the file brings its
// own; a missing file is reported once and reads as no bytes.
struct VirtualInputData {
  static constexpr const char* resourceName = "__ASSET__:file_pxe_system_VirtualInputData";
  static constexpr const char* assetId = "pxe/images/ui/virtualInput.txt";
  static std::vector<uint8_t> create(size_t length = 0);
};

}  // namespace pxe
