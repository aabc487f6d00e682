#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pxe/input/IPxInputManager.h"
#include "pxe/input/PxBaseKeyList.h"
#include "pxe/input/PxInput.h"
#include "pxe/input/PxStageListeners.h"

namespace kit {
struct KeyboardEvent;
}

namespace pxe {

// The base of keyboard-like input managers: one input state per known key
// code, moved by the stage's "keyDown" and "keyUp" events, advanced once per
// engine update, and asked through checkStatus or the four key lists.
class PxKeyManager : public IPxInputManager {
  KIT_CLASS(PxKeyManager)
  using KeyListFactory = std::function<std::shared_ptr<PxBaseKeyList>(int status, PxKeyManager& manager)>;

  ~PxKeyManager() override;

  // While false, key events change no key state.
  bool enabled = true;
  // Keys whose events no later listener gets to see.
  std::vector<int> preventDefaultKeys;
  std::vector<std::shared_ptr<PxInput>> _keyListArray;
  std::unordered_map<int, std::shared_ptr<PxInput>> _keyListMap;

  // Code ANY asks the status's list for ANY, NONE for NONE; any other code
  // asks its key; an unknown code or status is false.
  bool checkStatus(int keyCode, int status) const;
  // True when some key of the array is in the state (ANY and NONE as above).
  bool checkKeyArrayState(const std::vector<int>& keys, int state) const;
  // The keys that are down, in key order.
  std::vector<std::shared_ptr<PxInput>> getIsDown() const;
  // The list that views the given state; null for any other value.
  PxBaseKeyList* listFor(int status) const;

  void reset() override;
  void update() override;
  void onFocus() override {}
  void onFocusLost() override { reset(); }
  void destroy() override;

  virtual void onKeyDown(kit::KeyboardEvent& event);
  virtual void onKeyUp(kit::KeyboardEvent& event);
  virtual int resolveKeyCode(const kit::KeyboardEvent& event) const;
  void handlePreventDefaultKeys(int keyCode, kit::KeyboardEvent& event) const;

 protected:
  explicit PxKeyManager(const KeyListFactory& createList);
  // Registers one key input; codes ANY and NONE have none.
  void addKey(int code);

  std::shared_ptr<PxBaseKeyList> pressedList_, justPressedList_, releasedList_, justReleasedList_;

 private:
  PxInput* inputFor(int code) const;
  PxStageListeners listeners_;
};

}  // namespace pxe
