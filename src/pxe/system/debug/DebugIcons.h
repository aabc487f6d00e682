#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/BitmapData.h"

namespace pxe {

// A picture of the debugger overlay, decoded afresh from the engine's
// resources at every construction. Each icon class reads the resource named
// by its static `resourceName` ("__ASSET__:bitmap_" and its dotted class
// path with the dots made underscores), which may be changed by name before
// construction. A resource that is missing or does not decode leaves an
// empty 0 x 0 bitmap. The size arguments are ignored: the picture brings
// its own.
class DebugIcon : public kit::BitmapData {
  KIT_CLASS(DebugIcon)

  // The resource name of a dotted class path.
  static std::string resourceNameOf(const std::string& classPath);

 protected:
  DebugIcon(const std::string& resourceName, bool transparent, uint32_t fillColor);

 private:
  DebugIcon(std::shared_ptr<kit::BitmapData> decoded, bool transparent, uint32_t fillColor);
};

#define PXE_DEBUG_ICON(Name)                                                                          \
  class Name : public DebugIcon {                                                                     \
    KIT_CLASS(Name)                                                                                   \
    static std::string resourceName;                                                                  \
    explicit Name(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF) \
        : DebugIcon(resourceName, transparent, fillColor) {                                           \
      (void)width, (void)height;                                                                      \
    }                                                                                                 \
  };

PXE_DEBUG_ICON(GraphicArrowLeft)
PXE_DEBUG_ICON(GraphicArrowRight)
PXE_DEBUG_ICON(GraphicBitmapLog)
PXE_DEBUG_ICON(GraphicCloseButton)
PXE_DEBUG_ICON(GraphicConsole)
PXE_DEBUG_ICON(GraphicInteractive)
PXE_DEBUG_ICON(GraphicLog)
PXE_DEBUG_ICON(GraphicStats)
PXE_DEBUG_ICON(GraphicWatch)
PXE_DEBUG_ICON(GraphicDrawDebug)
PXE_DEBUG_ICON(GraphicPxe)
PXE_DEBUG_ICON(GraphicWindowHandle)
PXE_DEBUG_ICON(GraphicCursorCross)
PXE_DEBUG_ICON(GraphicMoverTool)
PXE_DEBUG_ICON(GraphicEraserTool)
PXE_DEBUG_ICON(GraphicTransformTool)
PXE_DEBUG_ICON(GraphicTransformCursorDefault)
PXE_DEBUG_ICON(GraphicTransformCursorRotate)
PXE_DEBUG_ICON(GraphicTransformCursorScaleX)
PXE_DEBUG_ICON(GraphicTransformCursorScaleY)
PXE_DEBUG_ICON(GraphicTransformCursorScaleXY)
PXE_DEBUG_ICON(GraphicMaximizeButton)
PXE_DEBUG_ICON(GraphicMinimizeButton)

#undef PXE_DEBUG_ICON

}  // namespace pxe
