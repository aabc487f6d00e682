/*
 * Recycles label and value pairs through one shared pool: weak() takes a pair and fills it through
 * create(), and destroy() empties it.
 */
#include "pxe/util/LabelValuePair.h"

namespace pxe {

PxPool<LabelValuePair>& LabelValuePair::pool() {
  // Never destroyed, as the point pool.
  static PxPool<LabelValuePair>* shared = new PxPool<LabelValuePair>();
  return *shared;
}

std::shared_ptr<LabelValuePair> LabelValuePair::weak(std::string label, kit::Value value) {
  std::shared_ptr<LabelValuePair> pair = pool().get();
  pair->create(std::move(label), std::move(value));
  return pair;
}

LabelValuePair& LabelValuePair::create(std::string label, kit::Value value) {
  // Both fields are overwritten, so nothing from a pair's earlier use remains.
  this->label = std::move(label);
  this->value = std::move(value);
  return *this;
}

void LabelValuePair::destroy() {
  label.clear();
  value = nullptr;
}

}  // namespace pxe
