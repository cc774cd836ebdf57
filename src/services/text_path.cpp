#include "services/text_path.h"

#include <system_error>
#include <type_traits>

namespace fs = std::filesystem;

namespace {

constexpr bool kBytePaths = std::is_same_v<fs::path::value_type, char>;

}  // namespace

fs::path PathOfText(std::string_view utf8) {
  if constexpr (kBytePaths) {
    return fs::path(std::string(utf8));
  } else {
    std::u8string text(utf8.begin(), utf8.end());
    try {
      return fs::path(text);
    } catch (const std::system_error&) {
      // Bytes that are no UTF-8 (a data file's own letters): each stands as a character that
      // no file name holds, so the path names no file rather than a wrong one.
      for (char8_t& c : text) {
        if (c >= 0x80) c = u8'?';
      }
      return fs::path(text);
    }
  }
}

std::string TextOfPath(const fs::path& path) {
  if constexpr (kBytePaths) {
    return path.string();
  } else {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
}

std::FILE* OpenCFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}
