#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "state/provider.hpp"

namespace tolvar {

/// The root scope: owns every provider's value, created on first read, until the scope ends.
/// Everything runs on the UI thread; nothing here locks.
class TolvarScope : public QObject {
  Q_OBJECT
 public:
  explicit TolvarScope(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
  ~TolvarScope() override;

  /// The provider's value in this scope, created on first use (from its override if it has one).
  /// Throws whatever creating it throws; a failed creation is tried again on the next read.
  template <class T>
  T& read(const Provider<T>& provider) {  // T is const for values nobody may change
    return *static_cast<T*>(valueOf(provider).get());
  }

  /// The same value, shared: lets a dependant keep what it watches alive.
  template <class T>
  std::shared_ptr<T> share(const Provider<T>& provider) {
    return std::static_pointer_cast<T>(valueOf(provider));
  }

  /// QML's way in: the QObject value of the provider named `name` (e.g. "clvProvider"), created on
  /// first use; null for an unknown name or a provider whose value is not a QObject.
  Q_INVOKABLE QObject* watch(const QString& name);

 private:
  std::shared_ptr<void> valueOf(const ProviderBase& provider);

  std::map<const ProviderBase*, std::function<std::shared_ptr<void>(TolvarScope&)>> overrides_;
  std::map<const ProviderBase*, std::shared_ptr<void>> values_;
  // Creation order, so that values are released in reverse: a notifier goes before what it watches.
  std::vector<std::shared_ptr<void>> creationOrder_;
  std::vector<const ProviderBase*> creating_;
};

}  // namespace tolvar
