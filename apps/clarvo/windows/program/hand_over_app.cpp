// clarvo.exe: the application's own rule, one window per Windows session.
#include "clarvo_app.hpp"
#include "hand_over.hpp"
#include "single_instance.hpp"

namespace clarvo::host {

bool HandOverToRunningWindow(const std::vector<std::string>& arguments) {
  // Absolute here: the running window resolves nothing against this start's working folder.
  return instance::claim(argumentPaths(arguments)) == instance::Role::handedOver;
}

}  // namespace clarvo::host
