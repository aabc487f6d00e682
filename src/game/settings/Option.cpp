/*
 * Supplies throwing bases for the virtual operations; init belongs in the subclass's constructor,
 * since during Option's own its updateDisplay call would reach the stub.
 */
#include "game/settings/Option.h"

#include <stdexcept>

namespace game {

namespace {
[[noreturn]] void stub() { throw std::logic_error("stub!"); }
}  // namespace

std::string Option::getValue() { stub(); }
bool Option::press() { stub(); }
std::string Option::updateDisplay() { stub(); }
bool Option::left() { stub(); }
bool Option::right() { stub(); }

void Option::init(std::string text) {
  display = updateDisplay();
  description = std::move(text);
}

}  // namespace game
