#pragma once

#include <stdexcept>

namespace tolvar {

/// A call the program relies on did not do its job (a system call failing, an opener refusing);
/// for developers, never shown to users.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tolvar
