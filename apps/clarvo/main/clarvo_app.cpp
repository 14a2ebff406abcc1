#include "clarvo_app.hpp"

#include <QtQml/qqmlextensionplugin.h>

#include "di/clv_provider.hpp"

// The QML modules are static libraries: their plugins are imported here, where the program links them.
Q_IMPORT_QML_PLUGIN(TolvarPlugin)
Q_IMPORT_QML_PLUGIN(ClarvoPlugin)

namespace clarvo {

const tolvar::AppSpec& clarvoSpec() {
  static const tolvar::AppSpec spec{
      .id = "clarvo",
      .displayName = "Clarvo",
      .version = "0.1.0",
      .company = "Tolvar",
      .website = tolvar::defaultWebsite(),
      .windowSize = {1100, 760},
      .minWindowSize = {680, 480},
  };
  return spec;
}

std::unique_ptr<tolvar::TolvarRunningApp> clarvoMain() {
  registerClarvoProviders();
  return tolvar::TolvarBootstrap::run(clarvoSpec(), QUrl(QStringLiteral("qrc:/Clarvo/ClarvoHome.qml")));
}

}  // namespace clarvo
