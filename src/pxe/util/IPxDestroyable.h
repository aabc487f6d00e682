#pragma once

namespace pxe {

// Anything that can be released through PxDestroyUtil.
class IPxDestroyable {
 public:
  virtual ~IPxDestroyable() = default;
  virtual void destroy() = 0;
};

}  // namespace pxe
