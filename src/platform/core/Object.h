#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Value.h"

namespace kit {

class Object;

// How one member is read and written by name. A property runs its setter on
// every write; a field is stored directly. A binding without `set` is
// read-only.
struct PropertyBinding {
  std::function<Value(const Object&)> get;
  std::function<void(Object&, const Value&)> set;
  bool isField = false;
};

// A method callable by name; missing arguments arrive as null values.
using MethodBinding = std::function<Value(Object&, const std::vector<Value>&)>;

// A member of the class itself rather than of an instance.
struct StaticBinding {
  std::function<Value()> get;
  std::function<void(const Value&)> set;
};

// Everything the program knows of a class by name: its dotted name, its base,
// how to create it without arguments, and its members. Members are inherited
// along the base chain; a class may rebind a member of its base.
class ClassInfo {
 public:
  using Factory = std::function<std::shared_ptr<Object>()>;
  // Builds an instance from constructor arguments in declaration order; a
  // missing or null argument takes the constructor's default.
  using ArgsFactory = std::function<std::shared_ptr<Object>(const std::vector<Value>&)>;

  ClassInfo(std::string dottedName, const ClassInfo* parent, Factory factory);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const std::string& name() const { return name_; }
  // The name after the last dot ("pxe.PxSprite" -> "PxSprite").
  std::string shortName() const;
  const ClassInfo* parent() const { return parent_; }
  bool isA(const ClassInfo& other) const;

  const PropertyBinding* findProperty(std::string_view member) const;
  const MethodBinding* findMethod(std::string_view member) const;
  // Own and inherited property and field names, sorted.
  std::vector<std::string> propertyNames() const;

  bool canCreate() const { return static_cast<bool>(factory_) || static_cast<bool>(argsFactory_); }
  std::shared_ptr<Object> create() const;
  // With the class's argument constructor when it has one, else the plain one.
  std::shared_ptr<Object> create(const std::vector<Value>& args) const;
  void setArgsFactory(ArgsFactory factory) { argsFactory_ = std::move(factory); }

  // Class members (own and inherited): null / false when unknown or read-only.
  Value getStatic(std::string_view member) const;
  bool setStatic(std::string_view member, const Value& value) const;
  void addStatic(std::string member, StaticBinding binding);

  void addProperty(std::string member, PropertyBinding binding);
  void addMethod(std::string member, MethodBinding binding);

 private:
  std::string name_;
  const ClassInfo* parent_;
  Factory factory_;
  ArgsFactory argsFactory_;
  std::map<std::string, StaticBinding, std::less<>> statics_;
  std::map<std::string, PropertyBinding, std::less<>> properties_;
  std::map<std::string, MethodBinding, std::less<>> methods_;
};

// Classes by dotted name, filled as each class binds itself at load time.
class ClassRegistry {
 public:
  static void add(const ClassInfo& info);
  // Exact dotted name first, then a unique short name.
  static const ClassInfo* find(std::string_view name);
  static std::shared_ptr<Object> create(std::string_view name);
  static std::shared_ptr<Object> create(std::string_view name, const std::vector<Value>& args);
  static std::vector<const ClassInfo*> all();
};

// Root of every object that can be reached by name.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  static ClassInfo& staticClass();
  virtual const ClassInfo& classInfo() const { return staticClass(); }
  virtual std::string toString() const;

  bool isInstanceOf(const ClassInfo& cls) const { return classInfo().isA(cls); }
  bool hasProperty(std::string_view member) const;
  bool hasMethod(std::string_view member) const;
  // Reads a property or field; null when there is no such member.
  Value getProperty(std::string_view member) const;
  // Writes through the setter; false when the member is unknown or read-only.
  bool setProperty(std::string_view member, const Value& value);
  // Calls a bound method; null when there is none.
  Value callMethod(std::string_view member, const std::vector<Value>& args = {});
};

// ---- conversions between C++ values and Value ------------------------------

template <class T, class = void>
struct ValueConv;

template <>
struct ValueConv<Value> {
  static Value from(const Value& v) { return v; }
  static Value to(const Value& v) { return v; }
};
template <>
struct ValueConv<bool> {
  static bool from(const Value& v) { return v.asBool(); }
  static Value to(bool b) { return Value(b); }
};
template <class I>
struct ValueConv<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static I from(const Value& v) {
    // Colours and other unsigned 32-bit values travel as Int bit patterns.
    if constexpr (std::is_unsigned_v<I>) return static_cast<I>(static_cast<uint32_t>(v.asInt()));
    return static_cast<I>(v.asInt());
  }
  static Value to(I i) { return Value(i); }
};
template <class F>
struct ValueConv<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static F from(const Value& v) { return static_cast<F>(v.asFloat()); }
  static Value to(F f) { return Value(static_cast<double>(f)); }
};
template <class E>
struct ValueConv<E, std::enable_if_t<std::is_enum_v<E>>> {
  static E from(const Value& v) { return static_cast<E>(v.asInt()); }
  static Value to(E e) { return Value(static_cast<int>(e)); }
};
template <>
struct ValueConv<std::string> {
  static std::string from(const Value& v) { return v.isNull() ? std::string() : v.asString(); }
  static Value to(const std::string& s) { return Value(s); }
};
template <class U>
struct ValueConv<std::shared_ptr<U>, std::enable_if_t<std::is_base_of_v<Object, U>>> {
  static std::shared_ptr<U> from(const Value& v) { return v.as<U>(); }
  static Value to(const std::shared_ptr<U>& p) { return Value(p); }
};

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
Bare<T> fromValue(const Value& v) {
  return ValueConv<Bare<T>>::from(v);
}
template <class T>
Value toValue(const T& t) {
  return ValueConv<Bare<T>>::to(t);
}

namespace detail {
inline const Value& argAt(const std::vector<Value>& args, size_t i) {
  static const Value none;
  return i < args.size() ? args[i] : none;
}
template <class R, class... A, class Call, size_t... I>
Value invokeWith(Call&& call, const std::vector<Value>& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    call(fromValue<A>(argAt(args, I))...);
    return {};
  } else {
    return toValue(call(fromValue<A>(argAt(args, I))...));
  }
}
}  // namespace detail

// Binds the members of class T into its ClassInfo (used inside KIT_BIND).
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // A property with a getter `member()` and a setter `set_member(value)`.
  template <class G, class S>
  ClassBuilder& property(std::string name, G (T::*getter)() const, S setter) {
    PropertyBinding b;
    b.get = [getter](const Object& o) { return toValue((static_cast<const T&>(o).*getter)()); };
    b.set = makeSetter(setter);
    info_.addProperty(std::move(name), std::move(b));
    return *this;
  }
  template <class G>
  ClassBuilder& readOnly(std::string name, G (T::*getter)() const) {
    PropertyBinding b;
    b.get = [getter](const Object& o) { return toValue((static_cast<const T&>(o).*getter)()); };
    info_.addProperty(std::move(name), std::move(b));
    return *this;
  }
  // A raw field, read and written directly.
  template <class M>
  ClassBuilder& field(std::string name, M T::*ptr) {
    PropertyBinding b;
    b.isField = true;
    b.get = [ptr](const Object& o) { return toValue(static_cast<const T&>(o).*ptr); };
    b.set = [ptr](Object& o, const Value& v) { static_cast<T&>(o).*ptr = fromValue<M>(v); };
    info_.addProperty(std::move(name), std::move(b));
    return *this;
  }
  // A property given as two callables on T.
  ClassBuilder& custom(std::string name, std::function<Value(const T&)> get,
                       std::function<void(T&, const Value&)> set = {}) {
    PropertyBinding b;
    b.get = [get](const Object& o) { return get(static_cast<const T&>(o)); };
    if (set) b.set = [set](Object& o, const Value& v) { set(static_cast<T&>(o), v); };
    info_.addProperty(std::move(name), std::move(b));
    return *this;
  }
  template <class R, class... A>
  ClassBuilder& method(std::string name, R (T::*fn)(A...)) {
    info_.addMethod(std::move(name), [fn](Object& o, const std::vector<Value>& args) {
      T& self = static_cast<T&>(o);
      return detail::invokeWith<R, A...>([&](auto&&... a) -> decltype(auto) { return (self.*fn)(a...); }, args,
                                         std::index_sequence_for<A...>{});
    });
    return *this;
  }
  template <class R, class... A>
  ClassBuilder& method(std::string name, R (T::*fn)(A...) const) {
    info_.addMethod(std::move(name), [fn](Object& o, const std::vector<Value>& args) {
      const T& self = static_cast<const T&>(o);
      return detail::invokeWith<R, A...>([&](auto&&... a) -> decltype(auto) { return (self.*fn)(a...); }, args,
                                         std::index_sequence_for<A...>{});
    });
    return *this;
  }
  // How the class is built from an argument list.
  ClassBuilder& constructor(std::function<std::shared_ptr<T>(const std::vector<Value>&)> make) {
    info_.setArgsFactory([make](const std::vector<Value>& args) { return std::static_pointer_cast<Object>(make(args)); });
    return *this;
  }
  // A static variable of the class, read and written directly.
  template <class M>
  ClassBuilder& staticField(std::string name, M* ptr) {
    info_.addStatic(std::move(name), StaticBinding{[ptr] { return toValue(*ptr); },
                                                   [ptr](const Value& v) { *ptr = fromValue<M>(v); }});
    return *this;
  }
  // A static member of the class with its own reader and writer.
  ClassBuilder& staticProperty(std::string name, std::function<Value()> get, std::function<void(const Value&)> set) {
    info_.addStatic(std::move(name), StaticBinding{std::move(get), std::move(set)});
    return *this;
  }
  ClassBuilder& method(std::string name, std::function<Value(T&, const std::vector<Value>&)> fn) {
    info_.addMethod(std::move(name),
                    [fn](Object& o, const std::vector<Value>& args) { return fn(static_cast<T&>(o), args); });
    return *this;
  }

 private:
  template <class R, class A>
  static std::function<void(Object&, const Value&)> makeSetter(R (T::*setter)(A)) {
    return [setter](Object& o, const Value& v) { (static_cast<T&>(o).*setter)(fromValue<A>(v)); };
  }
  static std::function<void(Object&, const Value&)> makeSetter(std::nullptr_t) { return {}; }

  ClassInfo& info_;
};

template <class T>
ClassInfo::Factory factoryFor() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    return [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
  } else {
    return {};
  }
}

}  // namespace kit

// In a class body: declares the class's by-name description.
#define KIT_CLASS(Class)                                             \
 public:                                                             \
  static ::kit::ClassInfo& staticClass();                            \
  const ::kit::ClassInfo& classInfo() const override { return staticClass(); }

// In the class's source file, inside its namespace, followed by a body that
// binds members through `b`:
//   KIT_BIND(PxSprite, PxObject, "pxe.PxSprite") { b.property("alpha", ...); }
#define KIT_BIND(Class, Base, DottedName)                                                          \
  static void kitBind_##Class(::kit::ClassBuilder<Class>& b);                                      \
  ::kit::ClassInfo& Class::staticClass() {                                                         \
    static ::kit::ClassInfo info(DottedName, &Base::staticClass(), ::kit::factoryFor<Class>());    \
    static const bool bound = [] {                                                                 \
      ::kit::ClassBuilder<Class> builder(info);                                                    \
      kitBind_##Class(builder);                                                                    \
      ::kit::ClassRegistry::add(info);                                                             \
      return true;                                                                                 \
    }();                                                                                           \
    (void)bound;                                                                                   \
    return info;                                                                                   \
  }                                                                                                \
  [[maybe_unused]] static const bool kitRegistered_##Class = (Class::staticClass(), true);         \
  static void kitBind_##Class([[maybe_unused]] ::kit::ClassBuilder<Class>& b)
