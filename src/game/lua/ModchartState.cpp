#include "game/lua/ModchartState.h"

namespace game {

KIT_BIND(ModchartState, kit::Object, "game.lua.ModchartState") {}

std::shared_ptr<ModchartState> ModchartState::createModchartState(bool) { return std::make_shared<ModchartState>(); }

kit::Value ModchartState::executeState(const std::string&, const std::vector<kit::Value>&) { return {}; }

void ModchartState::setVar(const std::string&, const kit::Value&) {}

kit::Value ModchartState::getVar(const std::string&, const std::string&) const { return {}; }

void ModchartState::die() {}

}  // namespace game
