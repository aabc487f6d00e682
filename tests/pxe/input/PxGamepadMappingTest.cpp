/*
 * Checks the tables that translate between the raw ids a device reports and the logical ids game
 * code asks for. mappingOf takes a mapping from a short-lived PxGamepad, while
 * PxGamepadMapping::create is used where a test changes the attachment afterwards. One test sweeps
 * all listed models and attachments for round trips, with oneWayIds naming the exceptions. The
 * Lookup table then pins single values, since two tables that agree with each other can still both
 * be wrong. The other tests cover sticks, axis flips, attachment changes and the names of the ids.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "pxe/input/gamepad/mappings/WiiRemoteMapping.h"

namespace pxe::test {
namespace {

using ID = PxGamepadInputID;
using Model = PxGamepadModel;
using Attachment = PxGamepadAttachment;

// The round-trip sweep visits just the models in this list, so a new model goes unchecked there
// until it is added.
const Model kAllModels[] = {Model::LOGITECH,
                            Model::OUYA,
                            Model::PS4,
                            Model::PSVITA,
                            Model::XINPUT,
                            Model::MAYFLASH_WII_REMOTE,
                            Model::WII_REMOTE,
                            Model::MFI,
                            Model::SWITCH_PRO,
                            Model::SWITCH_JOYCON_LEFT,
                            Model::SWITCH_JOYCON_RIGHT,
                            Model::UNKNOWN};

// The pad is destroyed on return and the returned shared_ptr keeps the mapping alive. Leaving out
// the attachment is not the same as passing NONE: a Wii remote mapping made without one has no
// sticks.
std::shared_ptr<PxGamepadMapping> mappingOf(Model model, std::optional<Attachment> attachment = std::nullopt) {
  PxGamepad pad(0, nullptr, model, attachment);
  return pad.mapping;
}

// Logical ids that a model gives a raw id for, but that raw id names
// something else (or nothing) on the way back.
std::set<int> oneWayIds(Model model, std::optional<Attachment> attachment) {
  // These are logical ids written as plain numbers, so they have to change together with
  // PxGamepadInputID.
  const std::set<int> leftDirections = {34, 35, 36, 37}, rightDirections = {38, 39, 40, 41};
  switch (model) {
    case Model::PS4:
    case Model::MFI:
      // For PS4, LEFT_TRIGGER gives raw id 4, but getID(4) is -1.
      return {ID::LEFT_TRIGGER, ID::RIGHT_TRIGGER};
    case Model::WII_REMOTE:
      // With the nunchuk, LEFT_STICK_DIGITAL_UP gives raw 28 and getID(28) is -1. The tilt ids are
      // one-way too; TILT_ROLL gives 2 here but 3 without an extension.
      if (attachment == Attachment::WII_NUNCHUCK) {
        std::set<int> ids = leftDirections;
        ids.insert({ID::TILT_PITCH, ID::TILT_ROLL});
        return ids;
      }
      // The classic controller maps no tilt, so getRawID gives -1 and the sweep skips those ids;
      // nothing is left to list.
      if (attachment == Attachment::WII_CLASSIC_CONTROLLER) return {};
      // Reached for NONE and also for a missing attachment, because an empty optional compares
      // unequal to any value.
      return {ID::TILT_PITCH, ID::TILT_ROLL};
    case Model::MAYFLASH_WII_REMOTE:
      // POINTER_X gives raw 2 while getID(2) is -1, and the left stick's directions do not come
      // back either.
      if (attachment == Attachment::WII_NUNCHUCK) {
        std::set<int> ids = leftDirections;
        ids.insert({ID::POINTER_X, ID::POINTER_Y});
        return ids;
      }
      // Both classic sticks report on the same raw ids; the left one answers.
      if (attachment == Attachment::WII_CLASSIC_CONTROLLER) return rightDirections;
      return {};
    default:
      return {};
  }
}

// Every logical id a model maps comes back from its raw id, and every raw id
// a model names leads back to itself, for every model and attachment.
TEST(PxGamepadMapping, RoundTripsOfEveryModel) {
  // A missing attachment and NONE are separate cases because they set up a mapping differently.
  // oneWayIds looks at the attachment for the two Wii models alone, so the others must give the
  // same round trips whatever is attached.
  const std::optional<Attachment> attachments[] = {std::nullopt, Attachment::NONE, Attachment::WII_NUNCHUCK,
                                                   Attachment::WII_CLASSIC_CONTROLLER};
  for (Model model : kAllModels) {
    for (auto attachment : attachments) {
      auto mapping = mappingOf(model, attachment);
      std::string what = std::to_string(static_cast<int>(model)) + "/" +
                         (attachment ? std::to_string(static_cast<int>(*attachment)) : "-");
      std::set<int> oneWay = oneWayIds(model, attachment);
      int mapped = 0;
      for (const auto& [name, id] : PxGamepadInputID::fromStringMap()) {
        int raw = mapping->getRawID(id);
        // -1 normally means the model lacks this id. XInput's GUIDE really has the raw id -1 and
        // is skipped here too, but the raw loop below passes through -1 and checks it.
        if (raw == -1) continue;
        ++mapped;
        // A listed id must fail to come back. The exception list therefore has to be exact: an id
        // that starts to round-trip breaks the test until it is removed from oneWayIds.
        if (oneWay.count(id))
          EXPECT_NE(mapping->getID(raw), id) << what << " " << name;
        else
          EXPECT_EQ(mapping->getID(raw), id) << what << " " << name << " raw " << raw;
      }
      // Without a minimum, a mapping that answered -1 to everything would pass, since each of its
      // ids would be skipped.
      EXPECT_GE(mapped, 8) << what;
      // The range starts below zero to take in raw ids such as Logitech's -5 for GUIDE. OUYA's
      // GUIDE, 16777234, lies far outside it and is covered by the loop above and by the lookup
      // table.
      for (int raw = -10; raw <= 45; ++raw) {
        int id = mapping->getID(raw);
        // This direction has no exceptions. On the Mayflash classic controller both sticks' up
        // directions give raw 26; getID(26) answers the left one, whose raw id is 26 again, so the
        // check holds.
        if (id != -1) { EXPECT_EQ(mapping->getRawID(id), raw) << what << " raw " << raw; }
      }
      EXPECT_EQ(mapping->getRawID(ID::ANY), -1);
      EXPECT_EQ(mapping->getRawID(ID::NONE), -1);
      // A whole stick has no single raw id; it is looked up with getAnalogStick, which in turn
      // gives null for an id that is not a stick.
      EXPECT_EQ(mapping->getRawID(ID::LEFT_ANALOG_STICK), -1);
      EXPECT_EQ(mapping->getAnalogStick(ID::DPAD), nullptr);
    }
  }
}

// One question to one mapping. The row {PS4, {}, true, GUIDE, 11} expects getRawID(GUIDE) to be
// 11, while {PS4, {}, false, 6, A} expects getID(6) to be A. So arg is a logical id in the first
// form and a raw id in the second, and expected is the reverse.
struct Lookup {
  Model model;
  std::optional<Attachment> attachment;
  bool toRaw;  // getRawID(arg) when true, getID(arg) otherwise
  int arg;
  int expected;
};

TEST(PxGamepadMapping, ModelTables) {
  const auto none = Attachment::NONE, nunchuk = Attachment::WII_NUNCHUCK, classic = Attachment::WII_CLASSIC_CONTROLLER;
  // An expected -1 usually means no entry, except in the XInput GUIDE rows, where -1 is the raw id
  // itself. Rows for the same raw id under different attachments show the table being swapped: on
  // the Wii remote, raw 11 is A alone but LEFT_SHOULDER with the nunchuk.
  const Lookup table[] = {
      {Model::PS4, {}, false, 6, ID::A},
      {Model::PS4, {}, true, ID::GUIDE, 11},
      {Model::PS4, {}, false, 4, -1},
      {Model::PS4, {}, true, ID::LEFT_TRIGGER, 4},
      {Model::PS4, {}, false, 23, ID::LEFT_STICK_DIGITAL_DOWN},
      {Model::PS4, {}, true, ID::RIGHT_STICK_DIGITAL_RIGHT, 29},
      {Model::XINPUT, {}, false, -1, ID::GUIDE},
      {Model::XINPUT, {}, true, ID::GUIDE, -1},
      {Model::XINPUT, {}, false, 4, ID::LEFT_TRIGGER},
      {Model::XINPUT, {}, true, ID::LEFT_STICK_DIGITAL_UP, 21},
      {Model::XINPUT, {}, true, ID::RIGHT_STICK_DIGITAL_LEFT, 27},
      {Model::UNKNOWN, {}, true, ID::DPAD_RIGHT, 20},
      {Model::OUYA, {}, false, 16777234, ID::GUIDE},
      {Model::OUYA, {}, false, 10, -1},
      {Model::OUYA, {}, false, 12, -1},
      {Model::OUYA, {}, true, ID::LEFT_STICK_DIGITAL_UP, 23},
      {Model::OUYA, {}, true, ID::RIGHT_STICK_DIGITAL_LEFT, 29},
      {Model::PSVITA, {}, false, 22, ID::LEFT_STICK_DIGITAL_DOWN},
      {Model::PSVITA, {}, true, ID::LEFT_STICK_CLICK, -1},
      {Model::MFI, {}, false, 11, ID::GUIDE},
      {Model::MFI, {}, true, ID::LEFT_STICK_DIGITAL_UP, 21},
      {Model::MFI, {}, false, 4, -1},
      {Model::SWITCH_PRO, {}, false, 21, ID::EXTRA_0},
      {Model::SWITCH_PRO, {}, false, 4, ID::LEFT_TRIGGER},
      {Model::SWITCH_PRO, {}, false, 29, ID::RIGHT_STICK_DIGITAL_RIGHT},
      {Model::SWITCH_PRO, {}, false, 10, ID::BACK},
      {Model::SWITCH_JOYCON_LEFT, {}, false, 10, ID::EXTRA_0},
      {Model::SWITCH_JOYCON_LEFT, {}, true, ID::DPAD_UP, -1},
      {Model::SWITCH_JOYCON_LEFT, {}, true, ID::RIGHT_STICK_DIGITAL_UP, -1},
      {Model::SWITCH_JOYCON_RIGHT, {}, false, 11, ID::GUIDE},
      {Model::SWITCH_JOYCON_RIGHT, {}, false, 5, ID::RIGHT_TRIGGER},
      {Model::SWITCH_JOYCON_RIGHT, {}, false, 22, ID::LEFT_STICK_DIGITAL_UP},
      {Model::SWITCH_JOYCON_RIGHT, {}, false, 13, ID::LEFT_STICK_CLICK},
      {Model::LOGITECH, {}, true, ID::GUIDE, -5},
      {Model::LOGITECH, {}, false, 0, ID::X},
      {Model::LOGITECH, {}, false, 24, ID::LEFT_STICK_DIGITAL_UP},
      {Model::LOGITECH, {}, false, 27, ID::LEFT_STICK_DIGITAL_RIGHT},
      {Model::LOGITECH, {}, false, 31, ID::RIGHT_STICK_DIGITAL_RIGHT},
      {Model::LOGITECH, {}, false, 12, -1},
      {Model::LOGITECH, {}, true, ID::LEFT_TRIGGER_BUTTON, -1},
      {Model::WII_REMOTE, none, false, 11, ID::A},
      {Model::WII_REMOTE, none, false, 22, ID::DPAD_UP},
      {Model::WII_REMOTE, none, true, ID::TILT_ROLL, 3},
      {Model::WII_REMOTE, none, true, ID::TILT_PITCH, 2},
      {Model::WII_REMOTE, nunchuk, false, 11, ID::LEFT_SHOULDER},
      {Model::WII_REMOTE, nunchuk, true, ID::TILT_ROLL, 2},
      {Model::WII_REMOTE, nunchuk, false, 28, -1},
      {Model::WII_REMOTE, nunchuk, true, ID::LEFT_STICK_DIGITAL_UP, 28},
      {Model::WII_REMOTE, nunchuk, false, 12, ID::LEFT_TRIGGER},
      {Model::WII_REMOTE, classic, false, 10, ID::A},
      {Model::WII_REMOTE, classic, false, 28, ID::LEFT_STICK_DIGITAL_UP},
      {Model::WII_REMOTE, classic, false, 35, ID::RIGHT_STICK_DIGITAL_RIGHT},
      {Model::WII_REMOTE, classic, true, ID::RIGHT_STICK_DIGITAL_LEFT, 34},
      {Model::WII_REMOTE, classic, true, ID::TILT_PITCH, -1},
      {Model::MAYFLASH_WII_REMOTE, none, true, ID::DPAD_UP, 22},
      {Model::MAYFLASH_WII_REMOTE, none, false, 22, ID::DPAD_UP},
      {Model::MAYFLASH_WII_REMOTE, none, true, ID::LEFT_SHOULDER, -1},
      {Model::MAYFLASH_WII_REMOTE, nunchuk, true, ID::POINTER_X, 2},
      {Model::MAYFLASH_WII_REMOTE, nunchuk, false, 2, -1},
      {Model::MAYFLASH_WII_REMOTE, nunchuk, true, ID::LEFT_STICK_DIGITAL_LEFT, 28},
      {Model::MAYFLASH_WII_REMOTE, classic, false, 26, ID::LEFT_STICK_DIGITAL_UP},
      {Model::MAYFLASH_WII_REMOTE, classic, true, ID::RIGHT_STICK_DIGITAL_UP, 26},
      {Model::MAYFLASH_WII_REMOTE, classic, true, ID::EXTRA_0, -1},
      {Model::MAYFLASH_WII_REMOTE, classic, false, 12, ID::LEFT_TRIGGER},
  };
  for (const auto& row : table) {
    auto mapping = mappingOf(row.model, row.attachment);
    int got = row.toRaw ? mapping->getRawID(row.arg) : mapping->getID(row.arg);
    EXPECT_EQ(got, row.expected) << "model " << static_cast<int>(row.model) << (row.toRaw ? " getRawID(" : " getID(")
                                 << row.arg << ")";
  }
}

TEST(PxGamepadMapping, SticksFlagsAndFlips) {
  auto vita = mappingOf(Model::PSVITA);
  // On the Vita the two y axes, 1 and 3, are flipped, and x axis 0 is not.
  EXPECT_TRUE(vita->isAxisFlipped(1));
  EXPECT_TRUE(vita->isAxisFlipped(3));
  EXPECT_FALSE(vita->isAxisFlipped(0));
  auto ps4 = mappingOf(Model::PS4);
  EXPECT_TRUE(ps4->supportsMotion && ps4->supportsPointer);
  auto mfi = mappingOf(Model::MFI);
  EXPECT_FALSE(mfi->supportsMotion || mfi->supportsPointer);
  // The same logical stick starts at raw 22 on PS4 and at 21 on MFi, so the descriptors cannot be
  // shared between these models.
  EXPECT_EQ(ps4->getAnalogStick(ID::LEFT_ANALOG_STICK)->rawUp, 22);
  EXPECT_EQ(mfi->getAnalogStick(ID::LEFT_ANALOG_STICK)->rawUp, 21);
  auto joycon = mappingOf(Model::SWITCH_JOYCON_LEFT);
  EXPECT_TRUE(joycon->supportsMotion);
  EXPECT_EQ(joycon->getAnalogStick(ID::RIGHT_ANALOG_STICK), nullptr);
  // The temporary mapping lives until the end of the full expression, so the stick pointer is
  // still valid when rawRight is read.
  EXPECT_EQ(mappingOf(Model::SWITCH_PRO)->getAnalogStick(ID::RIGHT_ANALOG_STICK)->rawRight, 29);
  EXPECT_TRUE(mappingOf(Model::MAYFLASH_WII_REMOTE)->supportsPointer);
  EXPECT_TRUE(mappingOf(Model::WII_REMOTE)->supportsMotion);
  EXPECT_TRUE(mappingOf(Model::WII_REMOTE)->isAxisFlipped(4));
  EXPECT_FALSE(mappingOf(Model::WII_REMOTE)->isAxisFlipped(1));

  // Made without an attachment: NONE, and set_attachment never ran (no sticks).
  auto bare = mappingOf(Model::WII_REMOTE);
  EXPECT_EQ(bare->attachment(), Attachment::NONE);
  EXPECT_EQ(bare->leftStick, nullptr);
  EXPECT_EQ(bare->rightStick, nullptr);
}

TEST(PxGamepadMapping, WiiRemoteFollowsItsAttachment) {
  // With NONE passed explicitly the D-pad already serves as the left stick, unlike the bare
  // mapping in the previous test, which has no sticks.
  auto wii = PxGamepadMapping::create<WiiRemoteMapping>(Attachment::NONE);
  EXPECT_EQ(wii->getAnalogStick(ID::LEFT_ANALOG_STICK), &WiiRemoteID::REMOTE_DPAD);
  EXPECT_EQ(wii->leftStick->mode, PxAnalogToDigitalMode::ONLY_DIGITAL);
  wii->set_attachment(Attachment::WII_NUNCHUCK);
  // Addresses are compared, so the mapping must point at the shared descriptor itself; an equal
  // copy would fail.
  EXPECT_EQ(wii->leftStick, &WiiRemoteID::LEFT_ANALOG_STICK);
  EXPECT_EQ(wii->rightStick, nullptr);
  // The button table changes together with the sticks: raw 11 was A before the nunchuk was
  // attached.
  EXPECT_EQ(wii->getID(11), ID::LEFT_SHOULDER);
  wii->set_attachment(Attachment::WII_CLASSIC_CONTROLLER);
  EXPECT_EQ(wii->rightStick, &WiiRemoteID::RIGHT_ANALOG_STICK);
  wii->set_attachment(Attachment::NONE);
  // Going back to NONE has to clear the right stick that the classic controller set, or it would
  // go on answering for a stick that is no longer there.
  EXPECT_EQ(wii->rightStick, nullptr);
  EXPECT_EQ(wii->leftStick, &WiiRemoteID::REMOTE_DPAD);

  auto mayflash = PxGamepadMapping::create<MayflashWiiRemoteMapping>(Attachment::WII_CLASSIC_CONTROLLER);
  EXPECT_EQ(mayflash->rightStick, &MayflashWiiRemoteID::RIGHT_ANALOG_STICK);
  mayflash->set_attachment(Attachment::NONE);
  EXPECT_EQ(mayflash->rightStick, nullptr);
  EXPECT_EQ(mayflash->leftStick, &MayflashWiiRemoteID::REMOTE_DPAD);
}

TEST(PxGamepadMapping, StickDescriptorDefaults) {
  // Declaring it constexpr makes the compiler evaluate the constructor, so the test stops building
  // if a descriptor can no longer be a compile-time constant.
  constexpr PxGamepadAnalogStick bare(4, 5);
  EXPECT_EQ(bare.rawUp, -1);
  EXPECT_EQ(bare.rawRight, -1);
  EXPECT_EQ(bare.digitalThreshold, 0.5);
  EXPECT_EQ(bare.mode, PxAnalogToDigitalMode::BOTH);
  // Directions left out of the designated initialiser keep -1, just as if no directions had been
  // given.
  constexpr PxGamepadAnalogStick partial(0, 1, {.up = 3, .down = 4});
  EXPECT_EQ(partial.rawUp, 3);
  EXPECT_EQ(partial.rawDown, 4);
  EXPECT_EQ(partial.rawLeft, -1);
  EXPECT_EQ(partial.rawRight, -1);
  EXPECT_EQ(partial.digitalThreshold, 0.5);
}

TEST(PxGamepadInputID, Names) {
  // Equal sizes in both maps mean that no two names share an id; a shared id would make the
  // reverse map smaller.
  EXPECT_EQ(PxGamepadInputID::fromStringMap().size(), 39u);
  EXPECT_EQ(PxGamepadInputID::toStringMap().size(), 39u);
  for (const auto& [name, id] : PxGamepadInputID::fromStringMap())
    EXPECT_EQ(PxGamepadInputID::toString(PxGamepadInputID::fromString(name)), name);
  // Lookup ignores case but does not trim, so "a" is found while "A " with its trailing space
  // gives -1.
  EXPECT_EQ(PxGamepadInputID::fromString("a"), 0);
  EXPECT_EQ(PxGamepadInputID::fromString("dpad_up"), 11);
  EXPECT_EQ(PxGamepadInputID::fromString("Any"), -2);
  EXPECT_EQ(PxGamepadInputID::fromString("A "), -1);
  // NONE is not among the 39 names. It gives the same -1 as an unknown name, and toString(-1) is
  // empty, so callers cannot tell the two apart.
  EXPECT_EQ(PxGamepadInputID::fromString("NONE"), -1);
  EXPECT_EQ(PxGamepadInputID::toString(-2), "ANY");
  EXPECT_EQ(PxGamepadInputID::toString(-1), "");
  // Ids are not contiguous: 22 lies between named ids but has no name of its own, and toString
  // answers such gaps with an empty string.
  EXPECT_EQ(PxGamepadInputID::toString(22), "");
  EXPECT_EQ(PxGamepadInputID::toString(42), "");
}

}  // namespace
}  // namespace pxe::test
