// The Windows file layer on real files under wine: names beyond the code page, the private
// temporary file, what an in-place clean keeps, the next free copy name, and the reasons.
#include <gtest/gtest.h>

#include <aclapi.h>

#include "../windows_test_support.hpp"
#include "operations.hpp"
#include "operations_detail.hpp"

namespace clarvo {
namespace {

using namespace clarvo::testing;

// The copy test spells this stem out again with _clean added, so the two must change together.
const std::wstring kPhotoName = L"\u00dcn\u00efc\u00f8d\u00e9 \u5199\u771f.jpg";  // "Ünïcødé 写真.jpg"

// The expected bytes come from the engine itself, so these tests show that the file layer stores
// exactly what stripByType returns, not that the cleaning is right.
std::vector<std::uint8_t> cleaned(const std::vector<std::uint8_t>& bytes) {
  return StripOps::stripByType(bytes);
}

// If the query fails, the zeroed data gives a zero time, which cannot equal the stamp the test
// sets.
FILETIME writeTimeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

TEST(WindowsFileLayer, CleansInPlaceUnderANonAsciiNameKeepingHiddenAndTimes) {
  ScratchDir dir;
  const std::wstring folder = dir / L"F\u00f6tos";
  std::filesystem::create_directories(folder);
  const std::wstring photo = folder + L"\\" + kPhotoName;
  const auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(photo, original);
  const FILETIME stamp{0x12345670, 0x01d5c000};  // early 2020
  {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. The handle shares nothing, so it has to be
    // closed before the clean opens the photo.
    HANDLE h = ::CreateFileW(photo.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &stamp));
    ::CloseHandle(h);
  }
  ASSERT_TRUE(::SetFileAttributesW(photo.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  const StripOutcome outcome = StripOps::stripOne(utf8(photo), StripMode::inPlace);

  EXPECT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
  EXPECT_GT(outcome.removedBytes, 0);
  EXPECT_EQ(readBytes(photo), cleaned(original));
  EXPECT_TRUE(attributesOf(photo) & FILE_ATTRIBUTE_HIDDEN);
  // A file written just now would carry the current time, so equality with the old stamp shows
  // that the time was put back.
  const FILETIME written = writeTimeOf(photo);
  EXPECT_EQ(::CompareFileTime(&stamp, &written), 0);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{utf8(kPhotoName)});  // no temporary file left
}

TEST(WindowsFileLayer, ReplacesPathsLongerThanMaxPath) {
  ScratchDir dir;
  // Each round adds 41 characters until the folder alone has at least 280, past MAX_PATH (260),
  // while each added component stays well under the limit of 255 for a single name.
  std::wstring folder = dir.path();
  while (folder.size() < MAX_PATH + 20) folder += L"\\" + std::wstring(40, L'd');
  ASSERT_TRUE(std::filesystem::create_directories(L"\\\\?\\" + folder));
  const std::wstring photo = folder + L"\\" + kPhotoName;
  const auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(L"\\\\?\\" + photo, original);

  const StripOutcome outcome = StripOps::stripOne(utf8(photo), StripMode::inPlace);

  EXPECT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
  EXPECT_EQ(readBytes(L"\\\\?\\" + photo), cleaned(original));
}

TEST(WindowsFileLayer, CopyTakesTheNextFreeNumber) {
  ScratchDir dir;
  const std::wstring photo = dir / kPhotoName;
  const auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(photo, original);
  // With _clean.jpg already taken, the copy must go to _clean (2).jpg: numbering starts at 2, and
  // the file in the way keeps its content.
  const std::wstring stem = dir / L"\u00dcn\u00efc\u00f8d\u00e9 \u5199\u771f_clean";
  writeBytes(stem + L".jpg", {'t', 'a', 'k', 'e', 'n'});

  const StripOutcome outcome = StripOps::stripOne(utf8(photo), StripMode::copy);

  EXPECT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
  EXPECT_EQ(readBytes(stem + L" (2).jpg"), cleaned(original));
  EXPECT_FALSE(attributesOf(stem + L" (2).jpg") & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(readBytes(stem + L".jpg"), (std::vector<std::uint8_t>{'t', 'a', 'k', 'e', 'n'}));
  EXPECT_EQ(readBytes(photo), original);
  // The photo, the file that was in the way and the new copy; a temporary file left behind would
  // make four.
  EXPECT_EQ(namesIn(dir.path()).size(), 3u);
}

TEST(WindowsFileLayer, CopyOfANameNearTheLimitIsTooLongWhileInPlaceWorks) {
  ScratchDir dir;
  const std::wstring photo = dir / (std::wstring(250, L'n') + L".jpg");  // 254 of 255 characters
  const auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(photo, original);

  // Adding _clean makes 254 + 6 = 260 characters, over the limit of 255. In place the name stays
  // at 254, and createTemp is given only the folder, so the temporary name does not grow with the
  // photo's.
  const StripOutcome copy = StripOps::stripOne(utf8(photo), StripMode::copy);
  EXPECT_FALSE(copy.ok);
  EXPECT_EQ(copy.reason, StripReason::nameTooLong) << stripReasonText(copy.reason);
  EXPECT_EQ(namesIn(dir.path()).size(), 1u);

  const StripOutcome inPlace = StripOps::stripOne(utf8(photo), StripMode::inPlace);
  EXPECT_TRUE(inPlace.ok) << stripReasonText(inPlace.reason);
  EXPECT_EQ(readBytes(photo), cleaned(original));
}

TEST(WindowsFileLayer, FailuresGiveTheirReasonAndLeaveTheFileAlone) {
  ScratchDir dir;
  const auto original = readBytes(fixturePath("camera.jpg"));
  const std::wstring readOnly = dir / L"read-only.jpg";
  writeBytes(readOnly, original);
  ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // Written before the holder opens it, because a handle that shares only reading would turn this
  // write away.
  const std::wstring held = dir / L"held.jpg";
  writeBytes(held, original);
  // Another program holding the photo without letting it be replaced.
  HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // A directory with a photo's extension, so the refusal has to come from what the entry is and
  // not from its name.
  const std::wstring folder = dir / L"folder.jpg";
  std::filesystem::create_directory(folder);

  // A missing file and a missing parent folder are different Windows errors, but both must come
  // out as notFound. A photo that another handle keeps from being replaced counts as
  // permissionDenied.
  const struct {
    std::wstring path;
    StripReason reason;
  } cases[] = {
      {dir / L"missing.jpg", StripReason::notFound}, {dir / L"no-folder\\missing.jpg", StripReason::notFound},
      {folder, StripReason::notRegularFile},         {readOnly, StripReason::readOnly},
      {held, StripReason::permissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.path));
    const StripOutcome outcome = StripOps::stripOne(utf8(c.path), StripMode::inPlace);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, c.reason) << stripReasonText(outcome.reason);
  }
  ::CloseHandle(holder);
  EXPECT_EQ(readBytes(readOnly), original);
  EXPECT_EQ(readBytes(held), original);
  // Also shows that no temporary file stays after a failure and that neither missing path was
  // created.
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"folder.jpg", "held.jpg", "read-only.jpg"}));
}

TEST(WindowsFileLayer, TemporaryFileIsPrivateHeldAloneAndSweptOnceLeftBehind) {
  ScratchDir dir;
  detail::SystemFileOps ops;
  auto created = ops.createTemp(detail::Folder{utf8(dir.path())});
  ASSERT_TRUE(std::holds_alternative<detail::TempFile>(created));
  // The handle inside stays open until ops.close below; the sharing check and the first sweep
  // depend on that.
  const detail::TempFile temp = std::get<detail::TempFile>(created);
  EXPECT_TRUE(detail::isTemporaryName(temp.name));
  const std::wstring path = dir / wide(temp.name);

  // Entries for the running user alone (wine adds the system account, as its files always have);
  // none for other users, groups or everyone.
  PACL dacl = nullptr;
  // dacl points into this block, so the block is freed only after the loop has read the last
  // entry.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // A null DACL would grant everyone full access, so it must fail here rather than be walked.
  ASSERT_NE(dacl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  // Holds a TOKEN_USER followed by the SID it points to, which takes at most 68 bytes. self points
  // into this buffer, so it must live as long as self is used.
  std::vector<BYTE> user(256);
  DWORD size = 0;
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
  ::CloseHandle(token);
  const PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  BYTE systemSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize));
  bool selfListed = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Every entry starts with the same header, so its type can be read before the rest is taken
    // for an ACCESS_ALLOWED_ACE.
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // The SID lies in place from SidStart on, so the address of that field is the address of the
    // SID.
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    selfListed = selfListed || ::EqualSid(sid, self);
    EXPECT_TRUE(::EqualSid(sid, self) || ::EqualSid(sid, systemSid)) << "entry " << i;
  }
  // An empty list would pass the loop without a single check, so the user's own entry is asked for
  // separately.
  EXPECT_TRUE(selfListed);
  ::LocalFree(descriptor);

  // Nobody else reads it while it is written, and a sweep leaves it.
  HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  // The reader offers every kind of sharing, so the refusal can only come from the share mode of
  // the handle that createTemp opened.
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
  ops.sweepLeftovers(detail::Folder{utf8(dir.path())});
  EXPECT_NE(attributesOf(path), INVALID_FILE_ATTRIBUTES);

  // A run killed before it renamed the file: the handle is gone, the name stays until a sweep.
  ops.close(temp.handle);
  writeBytes(dir / L".abcdefghijkl.tolvar_tmp.jpg", {1});  // not the pattern: kept
  // Closing the handle must not delete the file by itself, or the sweep that follows would prove
  // nothing.
  EXPECT_NE(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  ops.sweepLeftovers(detail::Folder{utf8(dir.path())});
  EXPECT_EQ(attributesOf(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{".abcdefghijkl.tolvar_tmp.jpg"});
}

/// Appends to the photo while its cleaned version waits for the flush.
class WriterDuringFlush : public detail::SystemFileOps {
 public:
  explicit WriterDuringFlush(std::wstring photo) : photo_(std::move(photo)) {}
  // Appends one byte, then runs the real flush, so the clean goes on as usual except that the
  // photo has changed under it.
  StripReason flush(std::span<const detail::FileHandle> handles) override {
    // Append access puts the byte at the end of the file whatever the offset, and sharing
    // everything lets other handles on the photo stay open meanwhile.
    HANDLE h = ::CreateFileW(photo_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD put = 0;
    ::WriteFile(h, "x", 1, &put, nullptr);
    ::CloseHandle(h);
    return SystemFileOps::flush(handles);
  }

 private:
  std::wstring photo_;
};

TEST(WindowsFileLayer, PhotoWrittenDuringItsTurnIsNotReplaced) {
  ScratchDir dir;
  const std::wstring photo = dir / kPhotoName;
  auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(photo, original);
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    WriterDuringFlush ops(photo);
    // stripOneWith takes the file operations as an argument, which is how the override gets into
    // an otherwise normal clean.
    const StripOutcome outcome = detail::stripOneWith(ops, utf8(photo), mode);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, StripReason::changedWhileCleaning);
    // The photo is not reset between modes, so it ends one byte longer after the first round and
    // two after the second. One byte a round also means that flush runs exactly once per clean.
    original.push_back('x');
    EXPECT_EQ(readBytes(photo), original);
    // Neither a copy nor a temporary file may remain once the change has been noticed.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{utf8(kPhotoName)});
  }
}

}  // namespace
}  // namespace clarvo
