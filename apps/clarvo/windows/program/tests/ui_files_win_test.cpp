// The window's Windows-only files, under wine with Qt for Windows: opening a photo by the exact
// name the list holds (UTF-8 of the UTF-16 name), the address Explorer is given, the system's file
// dialog's filter, and the one-window rule's names.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "control_panel.hpp"
#include "show_in_folder.hpp"
#include "single_instance.hpp"
#include "thumbnail_decoders.hpp"

namespace {

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  return std::wstring(buffer, n);
}

TEST(WindowsFiles, APhotoOpensByItsExactNameOutsideTheCodePage) {
  // Japanese, an emoji outside the BMP and a Latin accent: no ANSI code page holds all three.
  const std::wstring name = TempFolder() + L"\u5199\u771F \U0001F338 caf\u00E9.jpg";
  {
    std::ofstream out(std::filesystem::path(name), std::ios::binary);
    out << "\xFF\xD8\xFF\xD9";
  }
  const QByteArray utf8 = QString::fromStdWString(name).toUtf8();
  QFile file;
  ASSERT_TRUE(clarvo::thumbnail::openExactly(utf8, file));
  EXPECT_EQ(file.readAll(), QByteArray("\xFF\xD8\xFF\xD9", 4));
  file.close();
  DeleteFileW(name.c_str());

  QFile missing;
  EXPECT_FALSE(clarvo::thumbnail::openExactly(utf8, missing));
  EXPECT_FALSE(clarvo::thumbnail::openExactly(QByteArray(), missing));
}

TEST(WindowsFiles, ExplorerIsGivenTheNativeNameWithEveryCharacter) {
  EXPECT_EQ(clarvo::fileManagerAddress("C:/Photos/caf\xC3\xA9 \xF0\x9F\x8C\xB8.jpg"),
            QString::fromUtf8("C:\\Photos\\caf\xC3\xA9 \xF0\x9F\x8C\xB8.jpg"));
  EXPECT_EQ(clarvo::fileManagerAddress("\\\\server\\share\\a.png"),
            QStringLiteral("\\\\server\\share\\a.png"));
}

TEST(WindowsFiles, TheFileDialogOffersOnePhotosAndVideosFilterWithEveryExtension) {
  const QStringList filters = clarvo::ClvControlPanel::nameFilters();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Photos and videos (")));
  for (const char* ext : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.hif", "*.avif",
                          "*.mp4", "*.m4v", "*.mov", "*.3gp"})
    EXPECT_TRUE(filters[0].contains(QLatin1String(ext))) << ext;
}

TEST(WindowsFiles, TheSessionKeyNamesTheUserAndTheSession) {
  const std::string key = clarvo::instance::sessionKey();
  // The user's SID, then the Terminal Services session: another user or session gets another key.
  EXPECT_EQ(key.rfind("S-1-", 0), 0u) << key;
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(key.substr(key.rfind('.') + 1), std::to_string(session));
}

}  // namespace
