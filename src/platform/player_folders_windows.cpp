// The player's folders on Windows, from the Known Folders: settings and saves in the roaming
// application data (%APPDATA%\Zododuri), screenshots in the Pictures folder.
#include <windows.h>
// shlobj.h after windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/player_folders.h"

namespace fs = std::filesystem;

namespace {

fs::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR found = nullptr;
  fs::path folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found) == S_OK && found && *found) folder = found;
  CoTaskMemFree(found);
  return folder;
}

}  // namespace

fs::path DefaultSettingsPath() {
  const fs::path data = PlayerDataFolder();
  return data.empty() ? fs::path() : data / "zododuri.conf";
}

fs::path PlayerDataFolder() {
  const fs::path roaming = KnownFolder(FOLDERID_RoamingAppData);
  return roaming.empty() ? fs::path() : roaming / "Zododuri";
}

// Asked by trying: a folder's read-only mark means nothing to Windows, and its permissions (the
// ACLs of Program Files, say) are known only to the system's own check of a real write.
bool DirectoryWritable(const fs::path& dir) {
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const fs::path probe = dir / (L"zododuri-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

fs::path ScreenshotFolder() {
  if (const fs::path pictures = KnownFolder(FOLDERID_Pictures); !pictures.empty())
    return pictures / "Zododuri";
  const fs::path data = PlayerDataFolder();
  return data.empty() ? fs::path() : data / "screenshots";
}
