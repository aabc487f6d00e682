#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pxe/system/debug/Window.h"

namespace kit {
class Graphics;
class PointerTargets;
}  // namespace kit

namespace pxe {

class PxBasic;
class PxPoint;
class PxPointer;
class PxStageListeners;
class Tool;
template <class T>
class PxTypedGroup;

// The debugger's tool window, "Tools": it owns the interaction tools and a
// toggle button for each tool that has one, remembers the active tool and
// the selected game objects, follows the stage's pointer and keys for the
// tools, shows the active tool's cursor in place of the system's, and after
// every drawn frame lets each tool draw and outlines the selection.
//
// Debug drawing goes through one shared vector surface: in blit mode the
// engine's off-screen surface, drawn into the default camera's buffer; in
// tile mode the default camera's canvas, over what the camera drew.
class Interaction : public Window {
  KIT_CLASS(Interaction)
  // `container` is the debugger's display layer, which gets the cursors.
  explicit Interaction(std::shared_ptr<kit::Sprite> container = nullptr);
  ~Interaction() override;

  std::shared_ptr<Tool> activeTool;
  std::shared_ptr<PxTypedGroup<PxBasic>> selectedItems;
  // The pointer in game coordinates, shifted to the centre of the cursor.
  std::shared_ptr<PxPoint> pxePointer;
  bool pointerJustPressed = false;
  bool pointerJustReleased = false;
  bool pointerPressed = false;
  bool shouldDrawItemsSelection = true;

  void addTool(const std::shared_ptr<Tool>& tool);
  // Activates `value`; activating the active tool leaves none active.
  void setActiveTool(const std::shared_ptr<Tool>& value);
  void registerCustomCursor(const std::string& name, const std::shared_ptr<kit::BitmapData>& icon);
  bool keyPressed(int key) const;
  bool isActive() const;
  bool isInUse() const;
  // The cleared drawing surface of the tools in blit mode; null in tile mode
  // and without a default camera.
  kit::Graphics* getDebugGraphics();
  // Puts what was drawn on the surface onto the default camera (blit mode).
  void drawDebugGraphicsToCamera();
  int countToolsWithUIButton() const;
  static bool belongsToDebugger(const kit::DisplayObject* object);

  void drawItemsSelection();
  void postDraw();
  void updateCustomCursors();
  void setToolsCursorVisibility(bool status);
  void setSystemCursorVisibility(bool status);
  void saveSystemCursorInfo();
  void restoreSystemCursor();

  void updateMouse(kit::Event& event);
  void handleMouseClick(kit::Event& event);
  void handleKeyEvent(kit::Event& event);
  void handleMouseInDebugger(kit::Event& event);
  void handleDebuggerVisibilityChanged();

  // Removes every listener, cursor and tool; the selected objects are let go,
  // not destroyed: the state owns them.
  void destroy() override;

  const std::vector<std::shared_ptr<Tool>>& tools() const { return _tools; }
  const std::shared_ptr<kit::Sprite>& customCursor() const { return _customCursor; }

  // Held weakly: the layer usually holds this window too.
  std::weak_ptr<kit::Sprite> _container;
  std::shared_ptr<kit::Sprite> _customCursor;
  std::vector<std::shared_ptr<Tool>> _tools;
  int32_t _turn = 2;
  std::map<int32_t, bool> _keysDown;
  std::map<int32_t, int32_t> _keysUp;
  bool _wasMouseVisible = false;
  bool _wasUsingSystemCursor = false;
  bool _debuggerInteraction = false;
  std::unique_ptr<PxPointer> _pxePointer;

 private:
  std::unique_ptr<PxStageListeners> stageListeners_;
  std::shared_ptr<kit::PointerTargets> pointer_;
  kit::EventDispatcher::ListenerId containerOverId_ = 0, containerOutId_ = 0;
  bool signalsAdded_ = false;
};

}  // namespace pxe
