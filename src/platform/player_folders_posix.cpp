// The player's folders on POSIX desktops: the XDG base directories under the home folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/player_folders.h"

namespace fs = std::filesystem;

namespace {

fs::path Home() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return entry->pw_dir;
  return {};
}

// An XDG base directory: the variable when it holds an absolute path (anything else is to be
// ignored, the convention says), else the fallback under the home folder.
fs::path BaseDirectory(const char* variable, const char* underHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const fs::path home = Home();
  return home.empty() ? fs::path() : home / underHome;
}

// The same folder, whatever trailing separators or "." parts it is written with.
bool SameFolder(const fs::path& a, const fs::path& b) {
  const auto normal = [](const fs::path& p) {
    fs::path n = p.lexically_normal();
    return n.has_filename() ? n : n.parent_path();
  };
  return normal(a) == normal(b);
}

// An absolute path other than the home folder: the home folder itself means the desktop has no
// pictures folder (screenshots strewn among the player's files would be lost there).
bool IsPicturesFolder(const std::string& value) {
  return !value.empty() && value[0] == '/' && !SameFolder(value, Home());
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the desktop's user-dirs.dirs; empty when not given there.
fs::path PicturesFromUserDirs() {
  const fs::path config = BaseDirectory("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  const std::string prefix = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(prefix)) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) value = Home().string() + value.substr(5);
    return IsPicturesFolder(value) ? fs::path(value) : fs::path();
  }
  return {};
}

}  // namespace

fs::path DefaultSettingsPath() {
  const fs::path config = BaseDirectory("XDG_CONFIG_HOME", ".config");
  return config.empty() ? fs::path() : config / "zododuri" / "zododuri.conf";
}

fs::path PlayerDataFolder() {
  const fs::path data = BaseDirectory("XDG_DATA_HOME", ".local/share");
  return data.empty() ? fs::path() : data / "zododuri";
}

bool DirectoryWritable(const fs::path& dir) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return access(dir.c_str(), W_OK) == 0;
}

fs::path ScreenshotFolder() {
  const fs::path data = PlayerDataFolder();
  const fs::path screenshots = data.empty() ? fs::path() : data / "screenshots";
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && pictures[0] == '/') {
    return IsPicturesFolder(pictures) ? fs::path(pictures) / "zododuri" : screenshots;
  }
  if (const fs::path pictures = PicturesFromUserDirs(); !pictures.empty()) return pictures / "zododuri";
  return screenshots;
}
