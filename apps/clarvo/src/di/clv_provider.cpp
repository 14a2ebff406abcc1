/*
 * Builds the controller on the scope's shared settings service, and registers it for QML together
 * with the frame's providers and the app strings.
 */
#include "di/clv_provider.hpp"

#include "di/app_strings_provider.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"

namespace clarvo {

const tolvar::Provider<ClvController> clvProvider("clvProvider", [](tolvar::TolvarScope& scope) {
  return std::make_shared<ClvController>(scope.share(tolvar::settingsServiceProvider));
});

void registerClarvoProviders() {
  tolvar::registerFrameProviders();
  tolvar::ProviderBase::registerForQml(clvProvider);
  tolvar::ProviderBase::registerForQml(appStringsProvider);
}

}  // namespace clarvo
