/*
 * Turns class names, label-value pairs and comma-separated text into the forms used for display
 * and data loading. The getClassName overloads funnel into one another, from pointer to object to
 * class info, and end in formatPackage. getDebugString uses up its input, since each pair goes
 * back to the pool once its text is copied.
 */
#include "pxe/util/PxStringUtil.h"

#include <cctype>

#include "platform/core/Parse.h"
#include "pxe/PxG.h"
#include "pxe/math/PxMath.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"

namespace pxe {

std::string PxStringUtil::formatPackage(std::string_view name, bool simple) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // Both colons are consumed together, so "a::b" gives "a.b", while a single colon is copied
    // unchanged.
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  if (simple) {
    // A name without a dot is already simple and stays whole.
    size_t dot = out.rfind('.');
    if (dot != std::string::npos) out.erase(0, dot + 1);
  }
  return out;
}

std::string PxStringUtil::getClassName(const kit::ClassInfo& cls, bool simple) {
  return formatPackage(cls.name(), simple);
}

std::string PxStringUtil::getClassName(const kit::Object& object, bool simple) {
  return getClassName(object.classInfo(), simple);
}

std::string PxStringUtil::getClassName(const std::shared_ptr<kit::Object>& object, bool simple) {
  return object ? getClassName(*object, simple) : std::string();
}

std::string PxStringUtil::getDebugString(const std::vector<std::shared_ptr<LabelValuePair>>& pairs,
                                         std::optional<int32_t> precision) {
  // An explicit precision wins, then the debugger's, then the default.
  const int32_t decimals =
      precision ? *precision : PxG::debugger ? PxG::debugger->precision : DEFAULT_DEBUG_PRECISION;
  std::string text = "(";
  for (const auto& pair : pairs) {
    if (!pair) continue;
    text += pair->label;
    text += ": ";
    if (pair->value.isNumber())
      text += kit::Value(PxMath::roundDecimal(pair->value.asFloat(), decimals)).asString();
    else
      text += pair->value.asString();
    text += " | ";
    LabelValuePair::pool().put(pair);
  }
  // Only the opening bracket is here when the list was empty or held nothing but null pairs.
  if (text.size() < 2) return "()";
  // Drop the last "| " and the white space before it.
  text.resize(text.size() - 2);
  while (text.size() > 1 && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text + ")";
}

std::optional<std::vector<int32_t>> PxStringUtil::toIntArray(std::string_view data) {
  if (data.empty()) return std::nullopt;
  std::vector<int32_t> out;
  size_t start = 0;
  while (true) {
    // After a trailing comma, start equals the size, which substr accepts, so "4," yields 4 and
    // then 0.
    size_t comma = data.find(',', start);
    std::string_view piece = data.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    out.push_back(kit::parseInt(piece).value_or(0));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace pxe
