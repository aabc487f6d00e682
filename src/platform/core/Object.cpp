/*
 * Resolves classes and their members by name at run time. An Object call asks its virtual
 * classInfo() for a binding, the lookup climbs from the most derived class through the parents,
 * and the first match runs on the object. The member maps have no lock, so binding must be
 * finished before other threads look members up; the class registry is shared and locks its mutex
 * on every access. It keeps bare pointers, so a registered ClassInfo must outlive its use.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace kit {

ClassInfo::ClassInfo(std::string dottedName, const ClassInfo* parent, Factory factory)
    : name_(std::move(dottedName)), parent_(parent), factory_(std::move(factory)) {}

std::string ClassInfo::shortName() const {
  auto dot = name_.rfind('.');
  return dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

// The nearest class wins whole: a read-only rebinding hides the base's setter too. The pointer
// leads into the map and survives later additions, since map nodes do not move.
const PropertyBinding* ClassInfo::findProperty(std::string_view member) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->properties_.find(member);
    if (it != c->properties_.end()) return &it->second;
  }
  return nullptr;
}

const MethodBinding* ClassInfo::findMethod(std::string_view member) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->methods_.find(member);
    if (it != c->methods_.end()) return &it->second;
  }
  return nullptr;
}

std::vector<std::string> ClassInfo::propertyNames() const {
  // The set sorts the names and folds a rebound member and its base's into one.
  std::set<std::string> names;
  for (const ClassInfo* c = this; c; c = c->parent_)
    for (const auto& [n, b] : c->properties_) names.insert(n);
  return {names.begin(), names.end()};
}

std::shared_ptr<Object> ClassInfo::create() const {
  if (factory_) return factory_();
  // With an empty list each argument read through argAt() is null, so the constructor's defaults
  // apply.
  return argsFactory_ ? argsFactory_({}) : nullptr;
}

std::shared_ptr<Object> ClassInfo::create(const std::vector<Value>& args) const {
  return argsFactory_ ? argsFactory_(args) : create();
}

Value ClassInfo::getStatic(std::string_view member) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->statics_.find(member);
    if (it != c->statics_.end()) return it->second.get ? it->second.get() : Value();
  }
  return {};
}

bool ClassInfo::setStatic(std::string_view member, const Value& value) const {
  for (const ClassInfo* c = this; c; c = c->parent_) {
    auto it = c->statics_.find(member);
    if (it == c->statics_.end()) continue;
    // A read-only match ends the search, even if a base has a writable static of that name.
    if (!it->second.set) return false;
    it->second.set(value);
    return true;
  }
  return false;
}

void ClassInfo::addStatic(std::string member, StaticBinding binding) { statics_[std::move(member)] = std::move(binding); }

void ClassInfo::addProperty(std::string member, PropertyBinding binding) {
  properties_[std::move(member)] = std::move(binding);
}

void ClassInfo::addMethod(std::string member, MethodBinding binding) {
  methods_[std::move(member)] = std::move(binding);
}

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, const ClassInfo*, std::less<>> byName;
};
// Built on first use, because classes register from static initialisers of other source files,
// whose order is not fixed.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void ClassRegistry::add(const ClassInfo& info) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.byName[info.name()] = &info;
}

const ClassInfo* ClassRegistry::find(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  if (it != r.byName.end()) return it->second;
  const ClassInfo* found = nullptr;
  for (const auto& [n, info] : r.byName) {
    if (info->shortName() == name) {
      // With "a.Foo" and "b.Foo" registered, "Foo" gives null, while either dotted name still
      // matches above.
      if (found) return nullptr;  // ambiguous short name
      found = info;
    }
  }
  return found;
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) {
  // find() has released the registry's mutex by the time the factory runs, so a constructor may
  // itself look up classes.
  const ClassInfo* info = find(name);
  return info ? info->create() : nullptr;
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name, const std::vector<Value>& args) {
  const ClassInfo* info = find(name);
  return info ? info->create(args) : nullptr;
}

std::vector<const ClassInfo*> ClassRegistry::all() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<const ClassInfo*> out;
  for (const auto& [n, info] : r.byName) out.push_back(info);
  return out;
}

ClassInfo& Object::staticClass() {
  static ClassInfo info("kit.Object", nullptr, nullptr);
  // Registers once, on the first call; binding a derived class triggers it by asking for its base.
  static const bool registered = (ClassRegistry::add(info), true);
  (void)registered;
  return info;
}

std::string Object::toString() const { return classInfo().shortName(); }

bool Object::hasProperty(std::string_view member) const { return classInfo().findProperty(member) != nullptr; }

bool Object::hasMethod(std::string_view member) const { return classInfo().findMethod(member) != nullptr; }

Value Object::getProperty(std::string_view member) const {
  const PropertyBinding* b = classInfo().findProperty(member);
  // Null may also be the property's real value; hasProperty() tells the two apart.
  return b && b->get ? b->get(*this) : Value();
}

bool Object::setProperty(std::string_view member, const Value& value) {
  const PropertyBinding* b = classInfo().findProperty(member);
  if (!b || !b->set) return false;
  b->set(*this, value);
  // True says that the setter ran, not that it kept the value.
  return true;
}

Value Object::callMethod(std::string_view member, const std::vector<Value>& args) {
  const MethodBinding* m = classInfo().findMethod(member);
  return m ? (*m)(*this, args) : Value();
}

}  // namespace kit
