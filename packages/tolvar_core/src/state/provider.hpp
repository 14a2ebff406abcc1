#pragma once
/// The state container: providers created lazily in one root scope that owns them for the whole run.
///
/// A provider is a named recipe for one piece of application state. `TolvarScope::read` creates its
/// value on first use and keeps it; overrides given to the scope replace a provider's recipe (the
/// bootstrap fills in the AppSpec and the settings store this way). Notifiers are QObjects that hold an
/// immutable state value, replace it whole and announce the change; QML reaches any QObject-valued
/// provider by its name and watches it through property bindings.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <QObject>

namespace tolvar {

class TolvarScope;

/// Thrown when a provider that has no value of its own is used without an override.
class UnimplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ProviderBase {
 public:
  explicit ProviderBase(std::string name);
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  virtual ~ProviderBase() = default;

  const std::string& name() const { return name_; }

  /// The provider registered under `name`, or nullptr; lets QML look providers up by name.
  static const ProviderBase* byName(const std::string& name);
  /// Makes a provider reachable from QML by its name. Registration is explicit: a provider defined in
  /// a static library and named only from QML would otherwise be dropped by the linker unseen.
  static void registerForQml(const ProviderBase& provider);

 protected:
  friend class TolvarScope;
  using Erased = std::shared_ptr<void>;
  virtual Erased createErased(TolvarScope& scope) const = 0;
  virtual QObject* asQObject(const Erased& value) const = 0;

 private:
  std::string name_;
};

/// A provider of a value of type T. `create` builds it on first use in a scope; a provider whose
/// value must come from an override gives a `create` that throws UnimplementedError. A `const T`
/// provider hands every reader a read-only value.
template <class T>
class Provider : public ProviderBase {
 public:
  using Create = std::function<std::shared_ptr<T>(TolvarScope&)>;
  Provider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}

 protected:
  Erased createErased(TolvarScope& scope) const override {
    return std::const_pointer_cast<std::remove_const_t<T>>(create_(scope));
  }
  QObject* asQObject(const Erased& value) const override {
    if constexpr (std::is_base_of_v<QObject, T> && !std::is_const_v<T>)
      return static_cast<T*>(value.get());
    else
      return nullptr;
  }

 private:
  Create create_;
};

/// A provider that only an override can fill; any other use fails with "<name> must be overridden
/// by TolvarBootstrap.run".
template <class T>
Provider<T> requiredProvider(const std::string& name) {
  return Provider<T>(name, [name](TolvarScope&) -> std::shared_ptr<T> {
    throw UnimplementedError(name + " must be overridden by TolvarBootstrap.run");
  });
}

/// Replaces a provider's recipe inside one scope.
struct ProviderOverride {
  const ProviderBase* provider = nullptr;
  std::function<std::shared_ptr<void>(TolvarScope&)> create;

  template <class T>
  static ProviderOverride withValue(const Provider<T>& provider, std::shared_ptr<T> value) {
    return {&provider, [value](TolvarScope&) -> std::shared_ptr<void> {
              return std::const_pointer_cast<std::remove_const_t<T>>(value);
            }};
  }
  template <class T>
  static ProviderOverride with(const Provider<T>& provider, typename Provider<T>::Create create) {
    return {&provider, [create](TolvarScope& s) -> std::shared_ptr<void> {
              return std::const_pointer_cast<std::remove_const_t<T>>(create(s));
            }};
  }
};

}  // namespace tolvar
