#pragma once

#include <memory>
#include <optional>

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadModel.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Translates between one controller model's raw ids (device control indices
// and the extra ids of its sticks' digital directions) and the logical ids
// of PxGamepadInputID, names the model's sticks, tells which raw axes run the
// wrong way and whether the model has motion or pointer axes.
//
// Ids a model lacks give -1 both ways. Mappings are made through create(),
// which runs the model's set-up after construction.
class PxGamepadMapping {
 public:
  virtual ~PxGamepadMapping() = default;

  // A mapping of class M: attachment NONE, then set_attachment when one is
  // given, then initValues (so a model sees its attachment first).
  template <class M>
  static std::shared_ptr<M> create(std::optional<PxGamepadAttachment> attachment = std::nullopt) {
    std::shared_ptr<M> mapping(new M());
    if (attachment) mapping->set_attachment(*attachment);
    mapping->initValues();
    return mapping;
  }

  bool supportsMotion = false;
  bool supportsPointer = false;
  // The left (or only) stick and the right stick; null when the model or
  // its current attachment has none.
  const PxGamepadAnalogStick* leftStick = nullptr;
  const PxGamepadAnalogStick* rightStick = nullptr;

  PxGamepadAttachment attachment() const { return attachment_; }
  virtual PxGamepadAttachment set_attachment(PxGamepadAttachment attachment);

  virtual void initValues() {}
  virtual int getID(int rawID) const { return -1; }
  virtual int getRawID(int id) const { return -1; }
  virtual bool isAxisFlipped(int axisID) const { return false; }

  // leftStick for LEFT_ANALOG_STICK, rightStick for RIGHT_ANALOG_STICK, else null.
  const PxGamepadAnalogStick* getAnalogStick(int id) const;

 protected:
  PxGamepadMapping() = default;

  // The digital direction ids of this mapping's sticks: left up, down, left,
  // right, then the right stick's; -1 when the raw id is none of them.
  int stickDirectionID(int rawID) const;
  // The raw id of a digital direction id (34 to 41) on the given sticks; -1
  // for any other id or a missing stick.
  static int stickDirectionRaw(int id, const PxGamepadAnalogStick* left, const PxGamepadAnalogStick* right);

  // The usual pair: the button table, then the sticks' directions.
  int tableID(PxGamepadRawTable table, int rawID) const;
  static int tableRaw(PxGamepadRawTable table, int id, const PxGamepadAnalogStick* left,
                      const PxGamepadAnalogStick* right);

 private:
  PxGamepadAttachment attachment_ = PxGamepadAttachment::NONE;
};

}  // namespace pxe
