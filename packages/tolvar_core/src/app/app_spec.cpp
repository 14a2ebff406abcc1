/*
 * Hands out the site address that the build compiled in.
 */
#include "app/app_spec.hpp"

#ifndef TOLVAR_WEBSITE
#error "TOLVAR_WEBSITE is set by the build (CLARVO_WEBSITE)"
#endif

namespace tolvar {

std::string defaultWebsite() {
  return TOLVAR_WEBSITE;
}

}  // namespace tolvar
