// DOS paths and files: backslashes become the host's separator, and each part of a path is
// matched case-insensitively when the exact name is absent.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "services/files.h"

#include "services/failure.h"

namespace fs = std::filesystem;

namespace {

// DOS allowed a handful of open files; a data loop that opens without end fails here.
constexpr int kMaxOpenFiles = 15;

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

fs::path MatchPart(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  if (part.empty() || part == "." || part == ".." || fs::exists(dir / part, ec)) return dir / part;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameLetters(name, part)) return it->path();
  }
  return dir / part;
}

// True when `dosPath` names the saved game that lives in the player's save folder.
bool InSaveFolder(const Files& files, const std::string& dosPath) {
  if (files.saveFile.empty() || files.saveFolder.empty() || dosPath.size() != files.saveFile.size()) return false;
  for (std::size_t i = 0; i < dosPath.size(); ++i) {
    const auto oneSeparator = [](char c) { return c == '/' ? '\\' : c; };
    const char a = oneSeparator(dosPath[i]), b = oneSeparator(files.saveFile[i]);
    if (std::toupper(static_cast<unsigned char>(a)) != std::toupper(static_cast<unsigned char>(b))) return false;
  }
  return true;
}

// The save folder's file: the last part of the DOS path.
fs::path SaveFolderFile(const Files& files) {
  const std::string& dosPath = files.saveFile;
  return files.saveFolder / dosPath.substr(dosPath.find_last_of("\\/") + 1);
}

}  // namespace

fs::path ResolvePath(const Files& files, const std::string& dosPath) {
  if (InSaveFolder(files, dosPath)) {
    std::error_code ec;
    if (fs::path moved = SaveFolderFile(files); fs::is_regular_file(moved, ec)) return moved;
  }
  fs::path result = files.gameDir;
  std::string part;
  for (char c : dosPath + "\\") {
    if (c == '\\' || c == '/') {
      if (!part.empty()) result = MatchPart(result, part);
      part.clear();
    } else {
      part += c;
    }
  }
  return result;
}

bool FileExists(const Files& files, const std::string& dosPath) {
  std::error_code ec;
  return fs::is_regular_file(ResolvePath(files, dosPath), ec);
}

std::vector<std::uint8_t> ReadWholeFile(const Files& files, const std::string& dosPath) {
  const fs::path path = ResolvePath(files, dosPath);
  std::error_code ec;
  if (dosPath.empty() || !fs::is_regular_file(path, ec)) Fail("cannot open file: \"" + dosPath + "\"");
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open file: \"" + dosPath + "\"");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uintmax_t FileLength(const Files& files, const std::string& dosPath) {
  const fs::path path = ResolvePath(files, dosPath);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || dosPath.empty()) Fail("cannot open file: \"" + dosPath + "\"");
  return size;
}

OpenTextFile::OpenTextFile(Files& f, const std::string& dosPath) : files(f) {
  if (files.openFiles >= kMaxOpenFiles) Fail("too many open files at \"" + dosPath + "\"");
  file.path = dosPath;
  file.data = ReadWholeFile(files, dosPath);
  ++files.openFiles;
}

OpenTextFile::~OpenTextFile() { --files.openFiles; }

bool ReplaceFile(const Files& files, const std::string& dosPath, const std::string& bytes) {
  const fs::path target = ResolvePath(files, dosPath);
  fs::path temp = target;
  temp += ".NEW";
  {
    std::FILE* out = std::fopen(temp.string().c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                         std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    if (std::fclose(out) != 0 || !written) {
      std::remove(temp.string().c_str());
      return false;
    }
  }
  std::error_code ec;
  // A read-only saved game is kept: replacing it would defeat its protection.
  if (fs::exists(target, ec) && (fs::status(target, ec).permissions() & fs::perms::owner_write) == fs::perms::none) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool ReplaceSavedFile(const Files& files, const std::string& dosPath, const std::string& bytes) {
  if (!InSaveFolder(files, dosPath)) return ReplaceFile(files, dosPath, bytes);
  std::error_code ec;
  fs::create_directories(files.saveFolder, ec);
  if (ec) return false;
  Files folder;
  folder.gameDir = files.saveFolder;
  return ReplaceFile(folder, SaveFolderFile(files).filename().string(), bytes);
}
