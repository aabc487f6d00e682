#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/settings/Option.h"

namespace game {

// A named group of options, listed as one entry of the options screen.
class OptionCategory {
 public:
  OptionCategory(std::string name, std::vector<std::shared_ptr<Option>> options)
      : _options(std::move(options)), _name(std::move(name)) {}

  std::vector<std::shared_ptr<Option>> _options;
  std::string _name = "New Category";

  const std::string& getName() const { return _name; }
  const std::vector<std::shared_ptr<Option>>& getOptions() const { return _options; }
};

}  // namespace game
