#pragma once

#include <memory>

#include "game/settings/Option.h"

namespace game {

class Controls;

// Opens the key-rebinding overlay over the options screen.
class DFJKOption : public Option {
 public:
  explicit DFJKOption(std::shared_ptr<Controls> controls);

  std::shared_ptr<Controls> controls;

  bool press() override;
  std::string updateDisplay() override { return "Key Bindings"; }
};

}  // namespace game
