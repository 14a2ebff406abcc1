// The resources the host executable carries: icon group, manifest, version information, and that it
// is a 64-bit GUI program.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_test_support.hpp"

namespace clarvo::host {
namespace {

std::wstring HostPath() {
  return test_support::ExecutableFolder() + L"clarvo-standin-host.exe";
}

class HostResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Maps the program for its resources only: none of its code runs and its imports are not
    // resolved.
    module_ = LoadLibraryExW(HostPath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, when there is no module to free.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Copies a resource's raw bytes, so the result does not depend on the module staying loaded. The
  // length comes from SizeofResource because the data need not end in a zero. A resource that is
  // not found gives an empty string, which the callers' size checks catch.
  std::string Resource(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// With 2-byte packing an entry takes 14 bytes, as in the resource. Default alignment would pad it
// to 16, and every entry after the first would be read from the wrong offset.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(HostResources, IconGroup101HasSevenThirtyTwoBitSizes) {
  const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  ASSERT_EQ(header.count, 7);
  // A 6-byte header and seven 14-byte entries make 104 bytes, so trailing or missing data fails
  // here before the entries are copied.
  ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + 7 * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (int i = 0; i < 7; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
    // The width is a single byte and cannot hold 256; the icon format writes 0 for it.
    sizes.push_back(entry.width == 0 ? 256 : entry.width);
    EXPECT_EQ(entry.bit_count, 32) << sizes.back();
    EXPECT_EQ(entry.width, entry.height);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  // The group only lists its images; loading one shows that the image behind an entry can be used.
  // The icon is not loaded as shared, so the test has to destroy it.
  HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, 0));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) DestroyIcon(icon);
}

TEST_F(HostResources, ManifestRunsAsInvokerPerMonitorV2OnWindows10) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  // The manifest is searched as plain text, so a change of quotes or spacing inside one of these
  // pieces fails even if the XML means the same.
  for (const char* needed : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
  }
}

TEST_F(HostResources, VersionResourceNamesTheProgram) {
  const std::wstring path = HostPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  // VerQueryValueW hands out pointers into `info`, so that buffer has to outlive `fixed` and the
  // strings below.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  // Each DWORD holds two 16-bit parts, high word first: the pair reads 0.1 and 0.1, together
  // 0.1.0.1.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);  // .0.1
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {L"FileVersion", L"0.1.0+1"},         {L"ProductVersion", L"0.1.0+1"}, {L"CompanyName", L"Tolvar"},
      {L"FileDescription", L"Clarvo"},      {L"ProductName", L"Clarvo"},     {L"InternalName", L"clarvo"},
      {L"OriginalFilename", L"clarvo.exe"},
  };
  for (const auto& [name, expected] : texts) {
    wchar_t* value = nullptr;
    UINT length = 0;
    // The path names one string table by language and code page in hex: 0409 is US English and
    // 04e4 is 1252. Strings stored under another pair are not found.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << name;
    EXPECT_STREQ(value, expected);
  }
}

TEST(HostExecutable, IsA64BitWindowsGuiProgram) {
  HANDLE file =
      CreateFileW(HostPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The buffer starts zeroed, so after a failed or empty read the DOS signature check below fails.
  std::vector<char> head(4096);
  DWORD read = 0;
  ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  CloseHandle(file);
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, head.data(), sizeof(dos));
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  // The NT headers begin at the offset given by the DOS header. They take 264 bytes, so an offset
  // of 4000 would run past the 4096-byte buffer and is refused.
  ASSERT_LT(static_cast<size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), head.size());
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof(nt));
  EXPECT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
}  // namespace clarvo::host
