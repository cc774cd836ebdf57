// The files service on Windows: CreateFileW with wide paths. A replacement is serialised by a
// mutex named after the folder (the system releases it when a game dies), written to a new file
// that no file or link had, flushed, and moved over the old one with write-through.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "services/files.h"
#include "services/system_files.h"
#include "services/text_path.h"

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

// Held while one copy of the game replaces a file in `dir`; another waits for it.
struct FolderLock {
  HANDLE mutex = nullptr;
  explicit FolderLock(const fs::path& dir) {
    std::error_code ec;
    std::wstring full = fs::absolute(dir, ec).lexically_normal().wstring();
    for (wchar_t& c : full) c = static_cast<wchar_t>(std::towupper(c));
    // FNV-1a of the folder's name: a mutex name may not hold backslashes.
    std::uint32_t hash = 2166136261u;
    for (wchar_t c : full) {
      hash ^= static_cast<std::uint32_t>(c);
      hash *= 16777619u;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\zododuri-replace-%08x", hash);
    mutex = CreateMutexW(nullptr, FALSE, name);
    // WAIT_ABANDONED: a game died holding it; the folder is ours now all the same.
    if (mutex) WaitForSingleObject(mutex, INFINITE);
  }
  ~FolderLock() {
    if (mutex) {
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
  }
};

// New files left behind by a save that was killed part-way.
void RemoveStaleNewFiles(const fs::path& dir, const std::wstring& name) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern = (dir / (name + L".NEW*")).wstring();
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<fs::path> stale;
  do {
    const fs::path entry = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        IsNewFileName(TextOfPath(entry), TextOfPath(fs::path(name))))
      stale.push_back(entry);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const fs::path& entry : stale) DeleteFileW((dir / entry).c_str());
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

OpenedFile::~OpenedFile() {
  if (handle != -1) CloseHandle(AsHandle(handle));
}

bool OpenForReading(const fs::path& path, OpenedFile& opened) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  opened.handle = reinterpret_cast<std::intptr_t>(file);
  // A device (CON, NUL, a serial port) or a pipe is no data file, whatever its name.
  BY_HANDLE_FILE_INFORMATION info{};
  opened.regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  LARGE_INTEGER size{};
  if (opened.regular && GetFileSizeEx(file, &size)) opened.size = static_cast<std::uintmax_t>(size.QuadPart);
  opened.device = info.dwVolumeSerialNumber;
  opened.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (FILE_BASIC_INFO times{}; GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    opened.modified = times.LastWriteTime.QuadPart;
    opened.changed = times.ChangeTime.QuadPart;
  }
  return true;
}

fs::path RealPath(const fs::path&) { return {}; }

long long ReadSome(const OpenedFile& opened, void* data, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(AsHandle(opened.handle), data, chunk, &got, nullptr)) return -1;
  return got;
}

bool ReplaceHostFile(const fs::path& target, const std::string& bytes, bool synced) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::wstring name = target.filename().wstring();
  const DWORD dirAttributes = GetFileAttributesW(dir.c_str());
  if (dirAttributes == INVALID_FILE_ATTRIBUTES || !(dirAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  FolderLock lock(dir);
  if (!lock.mutex) return false;
  if (synced) RemoveStaleNewFiles(dir, name);
  // A read-only saved game is kept: replacing it would defeat its protection.
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    errno = EACCES;
    return false;
  }
  static unsigned counter = 0;
  fs::path temp;
  Handle file;
  for (int attempt = 0; attempt < 100 && file.h == INVALID_HANDLE_VALUE; ++attempt) {
    temp =
        dir / (name + L".NEW-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
    // CREATE_NEW with the reparse point opened as itself: never an existing file, never a link.
    file.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file.h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file.h == INVALID_HANDLE_VALUE) return false;
  bool written = WriteAll(file.h, bytes) && (!synced || FlushFileBuffers(file.h));
  written = CloseHandle(file.h) && written;
  file.h = INVALID_HANDLE_VALUE;
  // Write-through: the move is on the disk when it returns.
  const DWORD move = MOVEFILE_REPLACE_EXISTING | (synced ? MOVEFILE_WRITE_THROUGH : 0);
  if (!written || !MoveFileExW(temp.c_str(), target.c_str(), move)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}
