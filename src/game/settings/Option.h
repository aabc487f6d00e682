#pragma once

#include <string>

namespace game {

// One entry of the options screen: its label, its help text, and what the
// confirm key (and, for options that take values, left and right) does.
// The base operations fail with "stub!"; the screen only asks an option
// for what it says it supports (getAccept).
class Option {
 public:
  virtual ~Option() = default;

  // Shown on the info line while the option is selected.
  std::string description;
  // The label in the option list.
  std::string display;
  // Takes left/right presses and has a value line.
  bool acceptValues = false;

  const std::string& getDisplay() const { return display; }
  bool getAccept() const { return acceptValues; }
  const std::string& getDescription() const { return description; }

  virtual std::string getValue();
  // True when the label changed and the screen should show it again.
  virtual bool press();
  // The label for the current state; callers store it in `display`.
  virtual std::string updateDisplay();
  virtual bool left();
  virtual bool right();

 protected:
  Option() = default;
  // Finishes construction once the subclass's own fields are set: the label
  // depends on them.
  void init(std::string text);
};

}  // namespace game
