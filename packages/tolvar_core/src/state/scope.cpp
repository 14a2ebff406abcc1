/*
 * Creates provider values on demand, caches them per scope and lets QML find them by name. C++
 * reads and QML's watch both end in valueOf, which runs the override or the provider's own recipe;
 * that recipe may call back into the scope for its dependencies. The name registry is shared by
 * the whole process and locked, while values and overrides belong to one scope.
 */
#include "state/scope.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <QQmlEngine>
#include <QtGlobal>

namespace tolvar {

namespace {
// A function-local static is built on first call, so registering does not depend on the
// initialisation order of globals.
std::unordered_map<std::string, const ProviderBase*>& registry() {
  static std::unordered_map<std::string, const ProviderBase*> providers;
  return providers;
}
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

ProviderBase::ProviderBase(std::string name) : name_(std::move(name)) {}

void ProviderBase::registerForQml(const ProviderBase& provider) {
  std::lock_guard lock(registryMutex());
  registry()[provider.name_] = &provider;
}

const ProviderBase* ProviderBase::byName(const std::string& name) {
  std::lock_guard lock(registryMutex());
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

// When the list names a provider twice, the later override wins.
TolvarScope::TolvarScope(std::vector<ProviderOverride> overrides, QObject* parent) : QObject(parent) {
  for (auto& o : overrides) overrides_[o.provider] = std::move(o.create);
}

// Clearing the map first leaves creationOrder_ with the scope's last references, so popping from
// the back really releases dependants before their dependencies.
TolvarScope::~TolvarScope() {
  values_.clear();
  while (!creationOrder_.empty()) creationOrder_.pop_back();
}

std::shared_ptr<void> TolvarScope::valueOf(const ProviderBase& provider) {
  if (auto it = values_.find(&provider); it != values_.end()) return it->second;
  // If A's recipe reads B and B's reads A, creating_ holds A, B when A is asked for again, and
  // this throws instead of recursing without end.
  if (std::find(creating_.begin(), creating_.end(), &provider) != creating_.end())
    throw std::logic_error(provider.name() + " depends on itself");
  creating_.push_back(&provider);
  std::shared_ptr<void> value;
  try {
    auto o = overrides_.find(&provider);
    value = o != overrides_.end() ? o->second(*this) : provider.createErased(*this);
  } catch (...) {
    // Without this pop, the next read after a failure would be mistaken for a cycle.
    creating_.pop_back();
    throw;
  }
  creating_.pop_back();
  values_[&provider] = value;
  // Nested reads finish first, so a dependency is always listed ahead of the value that needed it.
  creationOrder_.push_back(value);
  if (QObject* object = provider.asQObject(value)) {
    // The scope owns the value; QML must never collect it.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  }
  return value;
}

QObject* TolvarScope::watch(const QString& name) {
  const ProviderBase* provider = ProviderBase::byName(name.toStdString());
  if (!provider) {
    // A misspelt or unregistered name would otherwise leave a screen silently empty.
    qWarning("TolvarScope::watch: no provider named \"%s\" is registered", qPrintable(name));
    return nullptr;
  }
  try {
    return provider->asQObject(valueOf(*provider));
  } catch (const std::exception& e) {
    // An exception must not unwind through the QML engine; the binding gets null instead.
    qWarning("%s", e.what());
    return nullptr;
  }
}

}  // namespace tolvar
