#pragma once

#include <string>

#include "game/settings/Option.h"

namespace game {

// An option that wipes stored data: the first press arms it (and changes its
// label), the second performs the reset. An armed option stays armed while
// the player looks at other entries.
class ConfirmOption : public Option {
 public:
  bool confirm = false;

  bool press() override;
  std::string updateDisplay() override { return confirm ? armedLabel_ : label_; }

 protected:
  ConfirmOption(std::string description, std::string label, std::string armedLabel);
  virtual void reset() = 0;

 private:
  std::string label_, armedLabel_;
};

// Every best score and combo back to nothing; the song keys stay.
class ResetScoreOption : public ConfirmOption {
 public:
  explicit ResetScoreOption(std::string description);

 protected:
  void reset() override;
};

// Locks the story progress again (absent unlock keys read as locked).
class LockWeeksOption : public ConfirmOption {
 public:
  explicit LockWeeksOption(std::string description);

 protected:
  void reset() override;
};

// Every preference back to its default; bindings, progress and a few
// settings stay.
class ResetSettings : public ConfirmOption {
 public:
  explicit ResetSettings(std::string description);

 protected:
  void reset() override;
};

}  // namespace game
