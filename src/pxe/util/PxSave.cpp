/*
 * Ties an object to a named slot in the platform's local storage and reports how each write went.
 * Binding must succeed before a flush can do anything, and every bind starts by clearing the
 * previous state.
 */
#include "pxe/util/PxSave.h"

#include "platform/storage/SharedObject.h"

namespace pxe {

bool PxSave::bind(const std::string& newName, std::optional<std::string> newPath) {
  destroy();
  name = newName;
  path = std::move(newPath);
  try {
    _sharedObject = kit::SharedObject::getLocal(newName, path.value_or(std::string()));
  } catch (const kit::SharedObjectError&) {
    // Clears the name and path set above, so a refused bind leaves nothing half set.
    destroy();
    return false;
  }
  data = _sharedObject->data;
  return true;
}

bool PxSave::flush(int32_t minSize, std::function<void(bool)> onComplete) {
  if (!checkBinding()) return false;
  _onComplete = std::move(onComplete);
  // Stays PENDING when the store neither finishes nor throws, and onDone reports that as false.
  PxSaveStatus status = PxSaveStatus::PENDING;
  try {
    if (_sharedObject->flush() == kit::SharedObject::FlushStatus::FLUSHED) status = PxSaveStatus::SUCCESS;
  } catch (const kit::SharedObjectError&) {
    status = PxSaveStatus::ERROR;
  }
  return onDone(status);
}

bool PxSave::onDone(PxSaveStatus status) {
  bool ok = status == PxSaveStatus::SUCCESS;
  // A copy, so that the callback may flush or destroy this slot object.
  if (auto callback = _onComplete) callback(ok);
  return ok;
}

void PxSave::destroy() {
  _sharedObject = nullptr;
  name.reset();
  path.reset();
  data = kit::Value();
  _onComplete = nullptr;
}

}  // namespace pxe
