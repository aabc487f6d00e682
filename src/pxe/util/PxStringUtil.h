#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/util/LabelValuePair.h"

namespace pxe {

// Class names, debug text and integer lists.
class PxStringUtil {
 public:
  PxStringUtil() = delete;

  // Decimals shown for numbers in debug strings when there is no debugger
  // front end to ask (its own starts at the same).
  static constexpr int32_t DEFAULT_DEBUG_PRECISION = 3;

  // Every "::" becomes "."; with `simple`, only the part after the last ".".
  static std::string formatPackage(std::string_view name, bool simple);
  // The registered dotted name of the object's class ("pxe.math.PxPoint"),
  // or its last part with `simple` ("PxPoint"). Empty for a null object.
  static std::string getClassName(const kit::Object& object, bool simple = false);
  static std::string getClassName(const std::shared_ptr<kit::Object>& object, bool simple = false);
  static std::string getClassName(const kit::ClassInfo& cls, bool simple = false);
  // "(label: value | label: value)", numbers rounded to `precision` decimals,
  // by default the debugger's (PxG::debugger->precision). Every pair goes
  // back to its pool. No pairs give "()".
  static std::string getDebugString(const std::vector<std::shared_ptr<LabelValuePair>>& pairs,
                                    std::optional<int32_t> precision = std::nullopt);
  // The comma-separated integers of the text, 0 for a piece that is not one;
  // nothing for an empty text.
  static std::optional<std::vector<int32_t>> toIntArray(std::string_view data);
};

}  // namespace pxe
