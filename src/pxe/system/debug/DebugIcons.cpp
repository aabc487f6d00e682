/*
 * Builds the debugger's icons as bitmaps whose pixels are copied from embedded images. A dotted
 * class path is turned into a resource name, which decodeResource() maps to a PNG path when an
 * icon is constructed. The base constructor takes its size from the decoded image and copies the
 * pixels across. One macro gives each icon class its static name and its registration, so that an
 * icon can also be made from a list of dynamic arguments.
 */
#include "pxe/system/debug/DebugIcons.h"

#include <algorithm>
#include <cstring>

#include "pxe/system/PxEmbeddedGraphics.h"

namespace pxe {

namespace {

// Marks a name as an embedded resource. It is cut off again before the file path is built.
constexpr const char* kPrefix = "__ASSET__:";

// The engine's resources live in its part of the asset tree, one PNG per
// resource under its name.
std::shared_ptr<kit::BitmapData> decodeResource(const std::string& resourceName) {
  // A name without the prefix gives null, which the constructor turns into an empty bitmap. This
  // matters because resourceName can be changed from outside.
  if (!resourceName.starts_with(kPrefix)) return nullptr;
  return decodeEngineBitmap("pxe/images/debug/" + resourceName.substr(std::strlen(kPrefix)) + ".png");
}

// Builds an icon from dynamic arguments in the order width, height, transparent, fill colour.
// Missing ones read as null; a null transparency becomes true and a null colour opaque white,
// matching the defaults of the C++ constructor.
template <class Icon>
std::shared_ptr<Icon> makeIcon(const std::vector<kit::Value>& args) {
  auto at = [&args](size_t i) { return i < args.size() ? args[i] : kit::Value(); };
  return std::make_shared<Icon>(at(0).asInt(), at(1).asInt(), at(2).isNull() ? true : at(2).asBool(),
                                at(3).isNull() ? 0xFFFFFFFFu : static_cast<uint32_t>(at(3).asInt()));
}

}  // namespace

KIT_BIND(DebugIcon, kit::BitmapData, "pxe.system.debug.DebugIcon") {}

// The path "pxe.system.debug._Window.GraphicWindowHandle" gives
// "__ASSET__:bitmap_pxe_system_debug__Window_GraphicWindowHandle". The double underscore is right:
// one was a dot, the other belongs to the path. The image file must carry the same name after the
// prefix.
std::string DebugIcon::resourceNameOf(const std::string& classPath) {
  std::string name = std::string(kPrefix) + "bitmap_" + classPath;
  std::replace(name.begin() + std::strlen(kPrefix), name.end(), '.', '_');
  return name;
}

// Decodes first and delegates, because the BitmapData base needs the image's size before the body
// can run.
DebugIcon::DebugIcon(const std::string& resourceName, bool transparent, uint32_t fillColor)
    : DebugIcon(decodeResource(resourceName), transparent, fillColor) {}

DebugIcon::DebugIcon(std::shared_ptr<kit::BitmapData> decoded, bool transparent, uint32_t fillColor)
    : kit::BitmapData(decoded ? decoded->width() : 0, decoded ? decoded->height() : 0, transparent, fillColor) {
  // Nothing is copied when either side has no pixels. Otherwise the loop covers the whole bitmap,
  // so the fill colour does not survive in a decoded icon.
  if (!decoded || !decoded->pixels() || !pixels()) return;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) setPixel32(x, y, decoded->getPixel32(x, y));
}

// The static name is defined in this file and read on each construction, so a changed name affects
// only icons made later. A new icon needs a line here and one in the header's list.
#define PXE_DEBUG_ICON_BIND(Name, Path)                                \
  std::string Name::resourceName = DebugIcon::resourceNameOf(Path);   \
  KIT_BIND(Name, DebugIcon, Path) {                                    \
    b.staticField("resourceName", &Name::resourceName);                \
    b.constructor(&makeIcon<Name>);                                    \
  }

PXE_DEBUG_ICON_BIND(GraphicArrowLeft, "pxe.system.debug.GraphicArrowLeft")
PXE_DEBUG_ICON_BIND(GraphicArrowRight, "pxe.system.debug.GraphicArrowRight")
PXE_DEBUG_ICON_BIND(GraphicBitmapLog, "pxe.system.debug.GraphicBitmapLog")
PXE_DEBUG_ICON_BIND(GraphicCloseButton, "pxe.system.debug.GraphicCloseButton")
PXE_DEBUG_ICON_BIND(GraphicConsole, "pxe.system.debug.GraphicConsole")
PXE_DEBUG_ICON_BIND(GraphicInteractive, "pxe.system.debug.GraphicInteractive")
PXE_DEBUG_ICON_BIND(GraphicLog, "pxe.system.debug.GraphicLog")
PXE_DEBUG_ICON_BIND(GraphicStats, "pxe.system.debug.GraphicStats")
PXE_DEBUG_ICON_BIND(GraphicWatch, "pxe.system.debug.GraphicWatch")
PXE_DEBUG_ICON_BIND(GraphicDrawDebug, "pxe.system.debug._PxDebugger.GraphicDrawDebug")
PXE_DEBUG_ICON_BIND(GraphicPxe, "pxe.system.debug._PxDebugger.GraphicPxe")
PXE_DEBUG_ICON_BIND(GraphicWindowHandle, "pxe.system.debug._Window.GraphicWindowHandle")
PXE_DEBUG_ICON_BIND(GraphicCursorCross, "pxe.system.debug.interaction.tools.GraphicCursorCross")
PXE_DEBUG_ICON_BIND(GraphicMoverTool, "pxe.system.debug.interaction.tools._Mover.GraphicMoverTool")
PXE_DEBUG_ICON_BIND(GraphicEraserTool, "pxe.system.debug.interaction.tools._Eraser.GraphicEraserTool")
PXE_DEBUG_ICON_BIND(GraphicTransformTool, "pxe.system.debug.interaction.tools._Transform.GraphicTransformTool")
PXE_DEBUG_ICON_BIND(GraphicTransformCursorDefault,
                    "pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorDefault")
PXE_DEBUG_ICON_BIND(GraphicTransformCursorRotate,
                    "pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorRotate")
PXE_DEBUG_ICON_BIND(GraphicTransformCursorScaleX,
                    "pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleX")
PXE_DEBUG_ICON_BIND(GraphicTransformCursorScaleY,
                    "pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleY")
PXE_DEBUG_ICON_BIND(GraphicTransformCursorScaleXY,
                    "pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleXY")
PXE_DEBUG_ICON_BIND(GraphicMaximizeButton, "pxe.system.debug.stats._Stats.GraphicMaximizeButton")
PXE_DEBUG_ICON_BIND(GraphicMinimizeButton, "pxe.system.debug.stats._Stats.GraphicMinimizeButton")

}  // namespace pxe
