#pragma once

#include <string>

#include "game/settings/Option.h"

namespace game {

// An option that flips one Boolean setting and names its state in the label.
class ToggleOption : public Option {
 public:
  const std::string key;

  bool press() override;
  std::string updateDisplay() override;

 protected:
  ToggleOption(std::string description, std::string key, std::string onLabel, std::string offLabel);
  // A label made of a prefix and "on" or "off".
  ToggleOption(std::string description, std::string key, const std::string& prefix);

  // What follows the flip (the new value is stored already).
  virtual void afterToggle() {}

 private:
  std::string onLabel_, offLabel_;
};

// clang-format off
// Each flips the setting its description talks about.
class DownscrollOption : public ToggleOption { public: explicit DownscrollOption(std::string d); };
class GhostTapOption : public ToggleOption { public: explicit GhostTapOption(std::string d); };
class ResetButtonOption : public ToggleOption { public: explicit ResetButtonOption(std::string d); };
class InstantRespawn : public ToggleOption { public: explicit InstantRespawn(std::string d); };
class EditorRes : public ToggleOption { public: explicit EditorRes(std::string d); };
class DistractionsAndEffectsOption : public ToggleOption { public: explicit DistractionsAndEffectsOption(std::string d); };
class StepManiaOption : public ToggleOption { public: explicit StepManiaOption(std::string d); };
class SongPositionOption : public ToggleOption { public: explicit SongPositionOption(std::string d); };
class NPSDisplayOption : public ToggleOption { public: explicit NPSDisplayOption(std::string d); };
class FlashingLightsOption : public ToggleOption { public: explicit FlashingLightsOption(std::string d); };
class AntialiasingOption : public ToggleOption { public: explicit AntialiasingOption(std::string d); };
class MissSoundsOption : public ToggleOption { public: explicit MissSoundsOption(std::string d); };
class Optimization : public ToggleOption { public: explicit Optimization(std::string d); };
// "on" while the song's scroll-direction changes are switched off.
class ScrollDirChanges : public ToggleOption { public: explicit ScrollDirChanges(std::string d); };
// clang-format on

// Shows or hides the frame-rate counter at once.
class FPSOption : public ToggleOption {
 public:
  explicit FPSOption(std::string d);

 protected:
  void afterToggle() override;
};

// The counter turns white either way; while the setting is on, the screens
// then cycle it through the rainbow.
class RainbowFPSOption : public ToggleOption {
 public:
  explicit RainbowFPSOption(std::string d);

 protected:
  void afterToggle() override;
};

// Switching bot play on first shows the player an alert.
class BotPlay : public ToggleOption {
 public:
  explicit BotPlay(std::string d);
  bool press() override;
};

}  // namespace game
