#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace game {

// The Lua host of the song being played. Until the scripting host is built
// it opens no Lua state: every hook call does nothing and reading a script
// value gives null.
class ModchartState : public kit::Object {
  KIT_CLASS(ModchartState)
  ModchartState() = default;

  // The host of the current song's script.
  static std::shared_ptr<ModchartState> createModchartState(bool isStoryMode);

  // Calls the script's global function `name` with the arguments.
  kit::Value executeState(const std::string& name, const std::vector<kit::Value>& args);
  void setVar(const std::string& name, const kit::Value& value);
  kit::Value getVar(const std::string& name, const std::string& type) const;
  void die();
};

}  // namespace game
