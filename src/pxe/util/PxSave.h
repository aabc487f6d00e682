#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "pxe/util/IPxDestroyable.h"

namespace kit {
class SharedObject;
}

namespace pxe {

enum class PxSaveStatus { SUCCESS = 0, PENDING = 1, ERROR = 2 };

// A named, persistent save slot. Bind it to a slot, read and write `data`
// by name, and `flush` to put it on disk.
//
// `data` is the slot's own value map, not a copy: two PxSave objects bound to
// the same name and path see each other's changes at once. Values written
// between flushes live in memory and are also written when the program ends.
class PxSave : public IPxDestroyable {
 public:
  PxSave() = default;

  // The bound slot's values (a map); null while unbound.
  kit::Value data;
  std::optional<std::string> name;
  std::optional<std::string> path;
  std::shared_ptr<kit::SharedObject> _sharedObject;
  std::function<void(bool)> _onComplete;

  // Drops any earlier binding (without writing it) and binds the slot; false
  // when the store refuses the name or path, leaving the object unbound.
  bool bind(const std::string& name, std::optional<std::string> path = std::nullopt);
  // Writes the slot; true when it is on disk. False (without calling
  // onComplete) when unbound. onComplete receives the same answer.
  bool flush(int32_t minSize = 0, std::function<void(bool)> onComplete = nullptr);
  bool onDone(PxSaveStatus status);
  bool checkBinding() const { return _sharedObject != nullptr; }
  // Forgets the binding; the slot itself stays open in the store.
  void destroy() override;
};

}  // namespace pxe
