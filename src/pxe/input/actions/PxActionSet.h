#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

// A named group of actions; the game's controls derive from it. Nothing
// updates a set: its actions are evaluated when someone checks them.
class PxActionSet : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxActionSet)
  explicit PxActionSet(std::string name = "", std::vector<std::shared_ptr<PxActionDigital>> digitalActions = {},
                       std::vector<std::shared_ptr<PxActionAnalog>> analogActions = {})
      : name(std::move(name)), digitalActions(std::move(digitalActions)), analogActions(std::move(analogActions)) {}

  std::string name;
  std::vector<std::shared_ptr<PxActionDigital>> digitalActions;
  std::vector<std::shared_ptr<PxActionAnalog>> analogActions;

  // False when the action is null or already in the set.
  bool add(const std::shared_ptr<PxAction>& action);
  void destroy() override;
};

}  // namespace pxe
