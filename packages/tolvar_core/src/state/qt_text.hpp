#pragma once

#include <string_view>

#include <QString>

namespace tolvar {

/// UTF-8 text of the plain C++ layer as a QString for QML.
inline QString toQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tolvar
