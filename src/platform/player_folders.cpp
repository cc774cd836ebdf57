#include "platform/player_folders.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "services/text_path.h"

namespace fs = std::filesystem;

namespace {

// A readable version of the game directory's name: letters, digits, '-', '_' and '.' kept.
std::string ReadableName(const fs::path& dir) {
  std::string name;
  for (unsigned char c : TextOfPath(dir.filename())) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    name += plain ? static_cast<char>(c) : '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "game";
  return name;
}

// FNV-1a over the path's bytes: the same path gives the same folder on every run.
std::uint32_t Digest(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

fs::path PlayerSaveFolder(const fs::path& gameDir) {
  const fs::path data = PlayerDataFolder();
  if (data.empty()) return {};
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(gameDir, ec), ec);
  if (ec) full = fs::absolute(gameDir).lexically_normal();
  if (!full.has_filename()) full = full.parent_path();
  char digest[9];
  std::snprintf(digest, sizeof digest, "%08x", Digest(TextOfPath(full)));
  return data / "saves" / (ReadableName(full) + "-" + digest);
}
