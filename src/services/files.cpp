// DOS paths and files: backslashes become the host's separator, and each part of a path is
// matched case-insensitively when the exact name is absent.
#include "services/files.h"

#include <algorithm>
#include <system_error>

#include "services/failure.h"
#include "services/system_files.h"
#include "services/text_path.h"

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
  const fs::path exact = dir / PathOfText(part);
  if (part.empty() || part == "." || part == ".." || fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = TextOfPath(it->path().filename());
    if (SameLetters(name, part)) return it->path();
  }
  return exact;
}

// True when `dosPath` names the saved game that lives in the player's save folder.
bool InSaveFolder(const Files& files, const std::string& dosPath) {
  if (files.saveFile.empty() || files.saveFolder.empty() || dosPath.size() != files.saveFile.size())
    return false;
  for (std::size_t i = 0; i < dosPath.size(); ++i) {
    const auto oneSeparator = [](char c) { return c == '/' ? '\\' : c; };
    const char a = oneSeparator(dosPath[i]), b = oneSeparator(files.saveFile[i]);
    if (std::toupper(static_cast<unsigned char>(a)) != std::toupper(static_cast<unsigned char>(b)))
      return false;
  }
  return true;
}

// The save folder's file: the last part of the DOS path.
fs::path SaveFolderFile(const Files& files) {
  const std::string& dosPath = files.saveFile;
  return files.saveFolder / PathOfText(dosPath.substr(dosPath.find_last_of("\\/") + 1));
}

}  // namespace

fs::path ResolvePath(const Files& files, const std::string& dosPath) {
  if (InSaveFolder(files, dosPath)) {
    std::error_code ec;
    if (fs::path moved = SaveFolderFile(files); files.saveFolderOnly || fs::is_regular_file(moved, ec))
      return moved;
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

namespace {

std::string Quoted(const std::string& dosPath) { return "\"" + dosPath + "\""; }

bool IsDigitOfDevice(char c) {
  // Windows also takes the superscript digits of its code pages (1, 2, 3) in COM and LPT names.
  const unsigned char u = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || u == 0xB9 || u == 0xB2 || u == 0xB3;
}

// A part that Windows opens as a device whatever folder it stands in: CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, CONIN$ and CONOUT$, with any extension and with blanks or points after.
bool IsDeviceName(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == name) return true;
  }
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         IsDigitOfDevice(stem[3]);
}

}  // namespace

std::string PathProblem(const std::string& dosPath) {
  const std::string leaves = "path leaves the game directory: " + Quoted(dosPath);
  if (dosPath.size() >= 2 && (dosPath[0] == '\\' || dosPath[0] == '/') &&
      (dosPath[1] == '\\' || dosPath[1] == '/'))
    return leaves + " names a share or a device (\\\\); keep it inside";
  std::string part;
  int depth = 0;
  for (char c : dosPath + "\\") {
    if (c != '\\' && c != '/') {
      part += c;
      continue;
    }
    if (part == "..") {
      if (--depth < 0) return leaves + "; keep it inside";
    } else if (part.find(':') != std::string::npos) {
      return leaves + " names a drive or a stream (\":\"); keep it inside";
    } else if (IsDeviceName(part)) {
      return leaves + " names a device (" + part + "); name a file inside it";
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    part.clear();
  }
  return "";
}

namespace {

// Where a path resolves to once its links are followed, or "" when it cannot be told.
fs::path Followed(const fs::path& path) {
  // realpath() for a path that is there (the usual case, and one call); the slower walk of the
  // part that is there for one that is not.
  if (fs::path real = RealPath(path); !real.empty()) return real;
  std::error_code ec;
  fs::path followed = fs::weakly_canonical(path, ec);
  return ec ? fs::path() : followed;
}

bool Inside(const fs::path& path, const fs::path& dir) {
  const fs::path relative = path.lexically_relative(dir);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

namespace {

// The checked host path: `whole` follows links all the way, else only the folders on the way
// (a file that is replaced takes the place of a link at its name instead of writing through it).
fs::path CheckedPath(const Files& files, const std::string& dosPath, bool whole) {
  if (const std::string problem = PathProblem(dosPath); !problem.empty()) Fail(problem);
  if (dosPath.empty()) Fail("cannot open file: " + Quoted(dosPath));
  const fs::path path = ResolvePath(files, dosPath);
  // A link may point anywhere inside the game directory (or the save folder, for the saved game
  // that lives there), never out of it.
  const fs::path root =
      InSaveFolder(files, dosPath) && Inside(path, files.saveFolder) ? files.saveFolder : files.gameDir;
  const fs::path followed = Followed(whole ? path : path.parent_path()), rootFollowed = Followed(root);
  if (!followed.empty() && !rootFollowed.empty() && !Inside(followed, rootFollowed))
    Fail("path leaves the game directory: " + Quoted(dosPath) +
         " goes through a link to outside it; keep it inside");
  return path;
}

}  // namespace

fs::path GamePath(const Files& files, const std::string& dosPath) {
  return CheckedPath(files, dosPath, true);
}

namespace {

void OpenDataFile(const Files& files, const std::string& dosPath, OpenedFile& opened) {
  if (!OpenForReading(GamePath(files, dosPath), opened)) Fail("cannot open file: " + Quoted(dosPath));
  if (!opened.regular) Fail("cannot open file: " + Quoted(dosPath) + " is not a regular file");
}

// Up to `count` bytes from the start of the opened file.
std::vector<std::uint8_t> ReadUpTo(const OpenedFile& opened, const std::string& dosPath,
                                   std::uintmax_t count) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min(opened.size, count)));
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (got >= count) break;
      // The file grew since it was opened: read on in steps, up to the count.
      data.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(count, got + 65536)));
    }
    const long long n = ReadSome(opened, data.data() + got, data.size() - got);
    if (n < 0) Fail("cannot read file: " + Quoted(dosPath));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

// The whole of an opened file, up to the limit.
std::vector<std::uint8_t> ReadOpened(const OpenedFile& opened, const std::string& dosPath, SizeLimit limit) {
  const auto tooLarge = [&] {
    Fail("file too large: " + Quoted(dosPath) + " holds more than " + std::to_string(limit.bytes) +
         " bytes, the most for a " + limit.kind);
  };
  if (opened.size > limit.bytes) tooLarge();
  std::vector<std::uint8_t> data = ReadUpTo(opened, dosPath, limit.bytes + 1);
  if (data.size() > limit.bytes) tooLarge();
  return data;
}

// True when the opened file is the one kept under that name, unchanged since it was read.
bool IsKept(const KeptFile& kept, const std::string& dosPath, const OpenedFile& opened) {
  return kept.headings && kept.dosPath == dosPath && kept.device == opened.device &&
         kept.inode == opened.inode && kept.size == opened.size && kept.modified == opened.modified &&
         kept.changed == opened.changed;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const Files& files, const std::string& dosPath, SizeLimit limit) {
  OpenedFile opened;
  OpenDataFile(files, dosPath, opened);
  std::vector<std::uint8_t> data = ReadOpened(opened, dosPath, limit);
  if (files.onRead) files.onRead(dosPath, data);
  return data;
}

namespace {

// The map file's bytes: the kept ones while the file is unchanged, else read and kept.
void ReadMapFile(Files& files, const std::string& dosPath, TextFile& file) {
  OpenedFile opened;
  OpenDataFile(files, dosPath, opened);
  KeptFile& kept = files.keptMap;
  if (!IsKept(kept, dosPath, opened)) {
    kept = KeptFile{};
    kept.data = ReadOpened(opened, dosPath, kScriptOrMapLimit);
    kept.headings = std::make_shared<const HeadingEnds>(IndexHeadings(kept.data));
    kept.dosPath = dosPath;
    kept.device = opened.device;
    kept.inode = opened.inode;
    kept.size = opened.size;
    kept.modified = opened.modified;
    kept.changed = opened.changed;
  }
  file.data = kept.data;
  file.headings = kept.headings;
  if (files.onRead) files.onRead(dosPath, file.data);
}

}  // namespace

std::vector<std::uint8_t> ReadFileStart(const Files& files, const std::string& dosPath, std::size_t count) {
  OpenedFile opened;
  OpenDataFile(files, dosPath, opened);
  std::vector<std::uint8_t> data = ReadUpTo(opened, dosPath, count);
  if (files.onRead) files.onRead(dosPath, data);
  return data;
}

std::uintmax_t FileLength(const Files& files, const std::string& dosPath) {
  OpenedFile opened;
  OpenDataFile(files, dosPath, opened);
  return opened.size;
}

OpenTextFile::OpenTextFile(Files& f, const std::string& dosPath, SizeLimit limit) : files(f) {
  if (files.openFiles >= kMaxOpenFiles) Fail("too many open files at \"" + dosPath + "\"");
  file.path = dosPath;
  file.data = ReadWholeFile(files, dosPath, limit);
  ++files.openFiles;
}

OpenTextFile::OpenTextFile(Files& f, const std::string& dosPath, KeepMap) : files(f) {
  if (files.openFiles >= kMaxOpenFiles) Fail("too many open files at \"" + dosPath + "\"");
  file.path = dosPath;
  ReadMapFile(files, dosPath, file);
  ++files.openFiles;
}

OpenTextFile::~OpenTextFile() { --files.openFiles; }

// ---------------------------------------------------------------------------------------------
// Replacing a file (the system's part: ReplaceHostFile in system_files_*.cpp).

// The name of a new file that a replacement makes for `name` ("NAME.NEW-PID-COUNT"), or the one
// of earlier versions ("NAME.NEW"); no other name, so that a player's own files stay.
bool IsNewFileName(const std::string& entryName, const std::string& name) {
  const std::string prefix = name + ".NEW";
  if (entryName == prefix) return true;
  if (entryName.rfind(prefix + "-", 0) != 0) return false;
  const std::string numbers = entryName.substr(prefix.size() + 1);
  const std::size_t dash = numbers.find('-');
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(numbers.substr(0, dash)) && digits(numbers.substr(dash + 1));
}

bool ReplaceFile(const Files& files, const std::string& dosPath, const std::string& bytes) {
  // A link at the name is replaced by the new file, never written through (and its target,
  // which may lie anywhere, is left as it was); the folder must lie inside the game directory.
  return ReplaceHostFile(CheckedPath(files, dosPath, false), bytes, true);
}

bool ReplaceSavedFile(const Files& files, const std::string& dosPath, const std::string& bytes) {
  if (!InSaveFolder(files, dosPath)) return ReplaceFile(files, dosPath, bytes);
  std::error_code ec;
  fs::create_directories(files.saveFolder, ec);
  if (ec) return false;
  Files folder;
  folder.gameDir = files.saveFolder;
  return ReplaceFile(folder, TextOfPath(SaveFolderFile(files).filename()), bytes);
}
