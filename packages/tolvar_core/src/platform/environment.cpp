/*
 * Wraps readEnvironment in a lookup that reads afresh on each call.
 */
#include "platform/environment.hpp"

namespace tolvar {

EnvLookup processEnvironment() {
  return [](std::string_view name) { return readEnvironment(name); };
}

}  // namespace tolvar
