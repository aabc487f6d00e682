#pragma once

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxPool.h"

namespace pxe {

// One "label: value" entry of a debug string. Pairs come from their pool and
// PxStringUtil::getDebugString gives them back.
class LabelValuePair : public IPxDestroyable {
 public:
  static PxPool<LabelValuePair>& pool();
  // A pair from the pool holding label and value.
  static std::shared_ptr<LabelValuePair> weak(std::string label, kit::Value value);

  LabelValuePair& create(std::string label, kit::Value value);
  void destroy() override;

  std::string label;
  kit::Value value;
};

}  // namespace pxe
