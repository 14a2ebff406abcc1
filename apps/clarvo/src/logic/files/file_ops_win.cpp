// The file layer on Windows. Paths arrive as UTF-8 and go to the wide (W) calls; long ones get the
// \\?\ prefix. Temporary files have a recognisable random name, are created exclusively with a
// security descriptor that admits only the running user, and are held open without read or write
// sharing, so a later run can tell a leftover (which it may open alone) from a file being written.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "file_ops.hpp"
#include "operations_detail.hpp"  // folderOf

namespace clarvo::detail {
namespace {

constexpr std::size_t kCopyBuffer = 256 * 1024;
// Attributes a cleaned file takes over in place. Read-only never gets this far (see replace).
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// What the running user may do with its temporary file: everything but run it.
constexpr DWORD kOwnerAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER;
// Paths this long or longer take the \\?\ form, which has no MAX_PATH limit.
constexpr std::size_t kLongPath = MAX_PATH - 12;
constexpr std::size_t kMaxNameUnits = 255;
// ERROR_DISK_QUOTA_EXCEEDED, missing from the mingw-w64 headers.
constexpr DWORD kDiskQuotaExceeded = 1295;
constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns

HANDLE asHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

FileHandle asFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

StripReason reasonOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return StripReason::none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
    case ERROR_NO_UNICODE_TRANSLATION:
      return StripReason::notFound;
    case ERROR_WRITE_PROTECT:
      return StripReason::readOnlyFileSystem;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    // Another program holds the file without letting others replace it; the system reports
    // that as access being denied too.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return StripReason::permissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return StripReason::noSpace;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return StripReason::nameTooLong;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return StripReason::outOfMemory;
    default:
      return StripReason::writeFailed;
  }
}

StripReason lastReason() {
  return reasonOf(::GetLastError());
}

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                        size, nullptr, nullptr);
  return out;
}

/// The wide form of a path for the file calls; empty (and the last error set) when the text is not
/// UTF-8.
std::wstring systemPath(const std::string& path) {
  std::wstring wide = widen(path);
  if (wide.empty()) {
    ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION);
    return {};
  }
  if (wide.size() < kLongPath || wide.starts_with(L"\\\\?\\")) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return wide;
  full.resize(got);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string joinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

std::int64_t ticksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const std::int64_t written = ticksOf(info.ftLastWriteTime);
  return {
      info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
      written / kTicksPerSecond, (written % kTicksPerSecond) * 100};
}

LARGE_INTEGER largeOf(std::int64_t seconds, std::int64_t nanos) {
  LARGE_INTEGER value;
  value.QuadPart = seconds * kTicksPerSecond + nanos / 100;
  return value;
}

/// The running user's SID, looked up once.
const std::vector<BYTE>& currentUserSid() {
  static const std::vector<BYTE> sid = [] {
    std::vector<BYTE> out;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return out;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
      const DWORD length = ::GetLengthSid(user->User.Sid);
      const auto* bytes = static_cast<const BYTE*>(user->User.Sid);
      out.assign(bytes, bytes + length);
    }
    ::CloseHandle(token);
    return out;
  }();
  return sid;
}

/// A security descriptor whose one entry gives the running user full access, inheriting nothing
/// from the folder: a temporary file is nobody else's business until it is finished.
class PrivateSecurity {
 public:
  PrivateSecurity() {
    const std::vector<BYTE>& sid = currentUserSid();
    if (sid.empty()) return;
    sid_ = sid;
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + static_cast<DWORD>(sid_.size());
    acl_.resize(aclSize);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    ok_ = ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
          ::AddAccessAllowedAce(acl, ACL_REVISION, kOwnerAccess, sid_.data()) &&
          ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
          ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
          ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  std::vector<BYTE> sid_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

/// File systems without access lists (FAT, exFAT: memory cards) have none to carry.
bool noSecurityHere(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

/// Copies the access list of `from` to `to`, with its protection from inheritance; the owner too
/// when `withOwner` and the system lets this process set it.
StripReason copySecurity(HANDLE from, HANDLE to, bool withOwner) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD got =
      ::GetSecurityInfo(from, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &raw);
  if (noSecurityHere(got)) return StripReason::none;
  if (got != ERROR_SUCCESS) return reasonOf(got);
  const std::unique_ptr<void, LocalFreer> descriptor(raw);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!::GetSecurityDescriptorControl(raw, &control, &revision)) return lastReason();
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  // Unprotected: the folder's inheritable entries are worked out again, as for any file there.
  what |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                        : UNPROTECTED_DACL_SECURITY_INFORMATION;
  const DWORD set = ::SetSecurityInfo(to, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  if (set != ERROR_SUCCESS && !noSecurityHere(set)) return reasonOf(set);
  // Giving the file to another user needs a privilege; without it the file stays the runner's.
  if (withOwner && owner != nullptr)
    (void)::SetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
  return StripReason::none;
}

bool ownedByCurrentUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &raw) != ERROR_SUCCESS)
    return false;
  const std::unique_ptr<void, LocalFreer> descriptor(raw);
  std::vector<BYTE> sid = currentUserSid();
  return owner != nullptr && !sid.empty() && ::EqualSid(owner, sid.data());
}

bool readAtHandle(HANDLE handle, std::int64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const auto position = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const auto want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, out.data() + done, want, &got, &at) || got == 0) return false;  // gone, or shrank
    done += got;
  }
  return true;
}

bool writeAll(HANDLE handle, const std::uint8_t* data, std::size_t size, DWORD& error) {
  std::size_t done = 0;
  while (done < size) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    if (!::WriteFile(handle, data + done, want, &put, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    done += put;
  }
  return true;
}

/// Marks an open file for removal when its last handle closes; needs DELETE access.
bool removeOnClose(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

}  // namespace

Result<std::string> SystemFileOps::resolveTarget(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return lastReason();
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastReason();
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  // A symbolic link (or junction): the file it finally names is the one replaced.
  HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastReason();  // dangling link
  std::wstring final(MAX_PATH, L'\0');
  DWORD size = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED);
  if (size >= final.size()) {
    final.resize(size + 1);
    size = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED);
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (size == 0 || size >= final.size()) return reasonOf(error);
  final.resize(size);
  return narrow(final);
}

Result<FolderMark> SystemFileOps::markFolder(const std::string& folder) {
  // Steps here go by path, with no folder held open to check against a mark.
  return FolderMark{folder};
}

Result<SourceFile> SystemFileOps::openSource(const std::string& path, const FolderMark&, StripMode) {
  // Others writing the photo are seen by the checks against its size and time; a read-only photo
  // is refused when it would be replaced.
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return lastReason();
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastReason();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return StripReason::notRegularFile;
  // Others may keep reading, writing or renaming it: the check before publishing catches changes.
  HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastReason();
  BY_HANDLE_FILE_INFORMATION info{};
  // Devices (CON, NUL, pipes) are no photos.
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    return StripReason::notRegularFile;
  }
  SourceFile file;
  file.handle = asFileHandle(handle);
  file.path = path;
  file.folder.path = folderOf(path);
  file.links = static_cast<std::int64_t>(info.nNumberOfLinks);
  file.identity = identityOf(info);
  const std::int64_t accessed = ticksOf(info.ftLastAccessTime);
  const std::int64_t written = ticksOf(info.ftLastWriteTime);
  file.stamp.mode = info.dwFileAttributes;
  file.stamp.accessSeconds = accessed / kTicksPerSecond;
  file.stamp.accessNanos = (accessed % kTicksPerSecond) * 100;
  file.stamp.modifySeconds = written / kTicksPerSecond;
  file.stamp.modifyNanos = (written % kTicksPerSecond) * 100;
  return file;
}

bool SystemFileOps::readAt(FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) {
  return readAtHandle(asHandle(handle), offset, out);
}

Result<TempFile> SystemFileOps::createTemp(const Folder& where) {
  const std::string& folder = where.path;
  // Windows has no unnamed files that can be named later: always a private random name, which a
  // later run sweeps if this one is killed before it renames or removes it.
  PrivateSecurity security;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = randomTemporaryName();
    const std::wstring wide = systemPath(joinPath(folder, name));
    if (wide.empty()) return lastReason();
    // CREATE_NEW never opens an existing name, a link included. Shared for deletion alone, so the
    // rename can happen while it is held and a sweep cannot open it.
    HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER,
                      FILE_SHARE_DELETE, security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return reasonOf(error);
    }
    return TempFile{asFileHandle(handle), where, name};
  }
  return StripReason::writeFailed;
}

StripReason SystemFileOps::copyRange(FileHandle from, std::int64_t offset, std::int64_t length,
                                     FileHandle to) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBuffer)));
  std::int64_t left = length;
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
    if (!readAtHandle(asHandle(from), offset, std::span(buffer).first(want)))
      return StripReason::changedWhileCleaning;
    DWORD error = ERROR_SUCCESS;
    if (!writeAll(asHandle(to), buffer.data(), want, error)) return reasonOf(error);
    offset += static_cast<std::int64_t>(want);
    left -= static_cast<std::int64_t>(want);
  }
  return StripReason::none;
}

StripReason SystemFileOps::appendBytes(FileHandle to, ByteSpan bytes) {
  DWORD error = ERROR_SUCCESS;
  return writeAll(asHandle(to), bytes.data(), bytes.size(), error) ? StripReason::none : reasonOf(error);
}

StripReason SystemFileOps::applyStamp(TempFile& temp, const SourceFile& from, StampKind kind) {
  const FileHandle to = temp.handle;
  // As private as the source: its access list, in both kinds.
  const StripReason secured =
      copySecurity(asHandle(from.handle), asHandle(to), kind == StampKind::replacement);
  if (secured != StripReason::none) return secured;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  if (kind == StampKind::replacement) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(asHandle(from.handle), &info)) return lastReason();
    basic.CreationTime.QuadPart = ticksOf(info.ftCreationTime);
    basic.LastAccessTime = largeOf(from.stamp.accessSeconds, from.stamp.accessNanos);
    basic.LastWriteTime = largeOf(from.stamp.modifySeconds, from.stamp.modifyNanos);
    basic.FileAttributes = from.stamp.mode & kCarriedAttributes;
  } else {
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;  // a new file, shown like any other
    // Dated as the photo, which is what photo libraries sort by.
    basic.LastAccessTime = largeOf(from.stamp.accessSeconds, from.stamp.accessNanos);
    basic.LastWriteTime = largeOf(from.stamp.modifySeconds, from.stamp.modifyNanos);
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(asHandle(to), FileBasicInfo, &basic, sizeof basic) ? StripReason::none
                                                                                         : lastReason();
}

StripReason SystemFileOps::flush(std::span<const FileHandle> handles) {
  for (const FileHandle h : handles) {
    if (!::FlushFileBuffers(asHandle(h))) return lastReason();
  }
  return StripReason::none;
}

StripReason SystemFileOps::checkUnchanged(const SourceFile& source) {
  // Same volume and file index: the path still names the file read; same size and last write
  // time: nobody wrote to it since.
  const std::wstring wide = systemPath(source.path);
  if (wide.empty()) return StripReason::changedWhileCleaning;
  HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return StripReason::changedWhileCleaning;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!read || identityOf(info) != source.identity) return StripReason::changedWhileCleaning;
  return StripReason::none;
}

StripReason SystemFileOps::replace(TempFile& temp, const SourceFile& target) {
  const std::wstring to = systemPath(target.path);
  const std::wstring from = systemPath(joinPath(temp.folder.path, temp.name));
  if (to.empty() || from.empty()) return lastReason();
  // A read-only photo is one its owner asked not to be changed: Windows refuses to replace it,
  // and so does this, the same way on every file system.
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return StripReason::readOnly;
  // One rename swaps the name over; it returns once the change is on the disk.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return lastReason();
  temp.name.clear();
  temp.otherNames = target.links - 1;  // the source is closed by now: as it was when opened
  return StripReason::none;
}

PublishStatus SystemFileOps::publishNew(TempFile& temp, const std::string& path, StripReason& failure) {
  const std::wstring to = systemPath(path);
  const std::wstring from = systemPath(joinPath(temp.folder.path, temp.name));
  if (to.empty() || from.empty()) {
    failure = lastReason();
    return PublishStatus::failed;
  }
  // Windows file systems take at most 255 UTF-16 units per name, and say otherwise about longer
  // ones ("not found" under wine, "invalid name" on NTFS).
  const std::size_t nameStart = to.find_last_of(L"\\/");
  if (to.size() - (nameStart == std::wstring::npos ? 0 : nameStart + 1) > kMaxNameUnits) {
    failure = StripReason::nameTooLong;
    return PublishStatus::failed;
  }
  // Without REPLACE_EXISTING the rename fails on a taken name: the copy appears whole or not at all.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    temp.name.clear();
    return PublishStatus::published;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return PublishStatus::nameTaken;
  failure = reasonOf(error);
  return PublishStatus::failed;
}

StripReason SystemFileOps::syncFolder(const Folder&) {
  // The renames were written through already; Windows cannot flush a folder on its own.
  return StripReason::none;
}

void SystemFileOps::discard(TempFile& temp) {
  HANDLE handle = asHandle(temp.handle);
  bool removed = temp.name.empty();
  if (!removed && temp.handle != -1) removed = removeOnClose(handle);
  if (temp.handle != -1) ::CloseHandle(handle);
  if (!removed) {
    const std::wstring wide = systemPath(joinPath(temp.folder.path, temp.name));
    if (!wide.empty()) ::DeleteFileW(wide.c_str());
  }
  temp.name.clear();
  temp.handle = -1;
}

void SystemFileOps::close(FileHandle handle) {
  if (handle != -1) ::CloseHandle(asHandle(handle));
}

std::size_t SystemFileOps::openFileBudget() {
  return kMaxBatchFiles;  // handles are not counted against a small per-process limit here
}

void SystemFileOps::reserveHandles(std::size_t) {}  // nothing measured to gain here

void SystemFileOps::sweepLeftovers(const Folder& where) {
  const std::string& folder = where.path;
  const std::wstring pattern = systemPath(joinPath(folder, "*"));
  if (pattern.empty()) return;
  WIN32_FIND_DATAW found{};
  HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::string name = narrow(found.cFileName);
    if (!isTemporaryName(name)) continue;
    const std::wstring wide = systemPath(joinPath(folder, name));
    // Opened alone: a running writer holds its file without sharing reads or writes, so this
    // fails for every file still being written.
    HANDLE file = ::CreateFileW(wide.c_str(), DELETE | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    if (ownedByCurrentUser(file)) removeOnClose(file);
    ::CloseHandle(file);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  const std::wstring wide = systemPath(path);
  if (wide.empty()) return std::nullopt;
  HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  return ReadOnlyFile(asFileHandle(handle), identityOf(info).size);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != -1) ::CloseHandle(asHandle(handle_));
}

bool ReadOnlyFile::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  return readAtHandle(asHandle(handle_), offset, out);
}

}  // namespace clarvo::detail
