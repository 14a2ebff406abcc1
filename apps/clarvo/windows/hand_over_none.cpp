// Hosts whose engine opens a window on every start (the stand-in of the tests).
#include "hand_over.hpp"

namespace clarvo::host {

bool HandOverToRunningWindow(const std::vector<std::string>&) {
  return false;
}

}  // namespace clarvo::host
