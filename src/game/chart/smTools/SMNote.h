#pragma once

#include <cstdint>
#include <string>

namespace game {

// One character of a StepMania note row and its column.
struct SMNote {
  std::string data;
  int32_t lane = 0;

  SMNote(std::string data, int32_t lane) : data(std::move(data)), lane(lane) {}
};

}  // namespace game
