// build-game: the playable tree of a game from its sources.
//
//   SRC/data/...       text data (scripts, maps, enemies, the new-game file), copied byte for byte
//                      to OUT/DATA/... under the same names; a line that ends in LF alone is
//                      written with CR LF, as the game reads it, and the file is named
//   SRC/art/*.txt      text-art pictures (see art_text.h), each naming the image files it makes
//
// Nothing is written outside OUT/DATA. A link among the data files is copied as the regular file
// it points to, under the link's own name: authors share files between games by links, and the
// built tree, which is copied, zipped and packaged, then holds the files themselves. A link to a
// folder is refused. Every name the tree gets keeps to the game's path rules (PathProblem).
//
// The saved game OUT/DATA/SAVE.DAT is the player's: a rebuild keeps it, and a tree without one
// gets a file that holds no saved game, so that every file the game can reach exists.
#include "build_game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "art_text.h"
#include "image_file.h"
#include "output_file.h"
#include "services/files.h"
#include "services/text_path.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveFile = "DATA\\SAVE.DAT";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

fs::path HostRelative(const std::string& dosPath) {
  std::string relative = dosPath;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return relative;
}

fs::path HostPath(const fs::path& root, const std::string& dosPath) { return root / HostRelative(dosPath); }

// Why a file of the tree may not have this name, or "": the game's path rules, and a place under
// DATA\ named without "." or ".." parts (the tree's one folder, made afresh by every build).
std::string NameProblem(const std::string& dosPath) {
  if (std::string problem = PathProblem(dosPath); !problem.empty()) return problem;
  const fs::path relative = HostRelative(dosPath);
  const bool dots = std::any_of(relative.begin(), relative.end(), [](const fs::path& part) {
    return part == "." || part == ".." || part.empty();
  });
  if (dots || Upper(relative.begin()->string()) != "DATA" ||
      std::distance(relative.begin(), relative.end()) < 2) {
    return dosPath + " is no file under DATA\\ named without \".\" or \"..\"; build-game writes only there";
  }
  return "";
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game reads its text files as DOS wrote them: every line ends in CR LF. A bare LF becomes
// CR LF (`converted` says so); a CR alone is refused, since it is no line end anywhere else.
std::string ToCrLf(const fs::path& path, std::string& bytes, bool& converted) {
  std::string out;
  int line = 1;
  converted = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
      return path.string() + ":" + std::to_string(line) + ": a line ends in CR alone; use CR LF or LF";
    }
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      out += '\r';
      converted = true;
    }
    if (c == '\n') ++line;
    out += c;
  }
  bytes = std::move(out);
  return "";
}

// The buffer that the game loads an image into, by where the image lives.
struct Limit {
  std::size_t dataBytes;
  int maxWidth, maxHeight;
  const char* what;
};

Limit LimitFor(const std::string& dosPath) {
  const std::string path = Upper(dosPath);
  if (StartsWith(path, "DATA\\FONT\\")) return {80, 320, 200, "a letter"};
  if (StartsWith(path, "DATA\\TILES\\")) return {512, 16, 16, "a tile"};
  if (EndsWith(path, ".SPR") || EndsWith(path, ".MSK")) return {512, 16, 17, "a sprite"};
  if (StartsWith(path, "DATA\\BATTLE\\") || StartsWith(path, "DATA\\ENEMIES\\")) {
    return {16384, 65, 65, "a battle picture"};
  }
  return {32768 - 8, 320, 200, "a picture"};  // the whole file stays under 32768 bytes
}

std::string CheckImage(const ArtImage& art) {
  const IndexedImage& image = art.image;
  for (const std::string& out : art.outputs) {
    const Limit limit = LimitFor(out);
    const std::size_t bytes = 4 + static_cast<std::size_t>(image.width) * image.height;
    if (bytes > limit.dataBytes || image.width > limit.maxWidth || image.height > limit.maxHeight) {
      return art.where + ": " + out + " is " + std::to_string(image.width) + "x" +
             std::to_string(image.height) + " pixels; " + limit.what + " may be at most " +
             std::to_string(limit.maxWidth) + "x" + std::to_string(limit.maxHeight) + " and " +
             std::to_string(limit.dataBytes) + " data bytes";
    }
  }
  const std::string first = Upper(art.outputs[0]);
  if (art.outputs.size() == 1 && StartsWith(first, "DATA\\FONT\\")) {
    return art.where + ": a letter is a masked pair and needs two files";
  }
  return "";
}

struct Builder {
  fs::path src, out;
  std::set<std::string> written;  // upper-case DOS paths

  std::string Claim(const std::string& dosPath, const std::string& where) {
    if (!written.insert(Upper(dosPath)).second) return where + ": " + dosPath + " is made twice";
    return "";
  }

  std::string Write(const std::string& dosPath, const std::string& bytes) {
    if (std::string problem = NameProblem(dosPath); !problem.empty()) return problem;
    return WriteOutputFile(out, HostRelative(dosPath), bytes);
  }

  std::string CopyData() {
    const fs::path dataDir = src / "data";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
      std::error_code ec;
      if (entry.is_symlink() && entry.is_directory(ec)) {
        return entry.path().string() +
               " is a link to a folder; link the files themselves, or copy the folder in";
      }
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // The name where the file stands, not where a link leads.
      std::string dosPath = "DATA\\" + file.lexically_relative(dataDir).generic_string();
      std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
      if (std::string problem = NameProblem(dosPath); !problem.empty()) return file.string() + ": " + problem;
      if (fs::file_size(file) > kScriptOrMapLimit.bytes) {
        return file.string() + " holds more than " + std::to_string(kScriptOrMapLimit.bytes) +
               " bytes, the most the game reads of a " + kScriptOrMapLimit.kind;
      }
      std::string bytes = ReadBytes(file);
      bool converted = false;
      if (std::string error = ToCrLf(file, bytes, converted); !error.empty()) return error;
      if (converted) std::printf("build-game: %s: LF line ends written as CR LF\n", dosPath.c_str());
      if (std::string error = Claim(dosPath, file.string()); !error.empty()) return error;
      if (std::string error = Write(dosPath, bytes); !error.empty()) return error;
    }
    return "";
  }

  std::string BuildArt() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src / "art")) {
      if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::vector<ArtImage> images;
      if (std::string error = ReadArtFile(file, images); !error.empty()) return error;
      for (const ArtImage& art : images) {
        if (std::string error = CheckImage(art); !error.empty()) return error;
        const IndexedImage& image = art.image;
        const bool pair = art.outputs.size() == 2;
        const std::vector<std::uint8_t> first = pair ? FirstOfPair(image) : SingleImage(image);
        for (std::size_t i = 0; i < art.outputs.size(); ++i) {
          if (std::string problem = NameProblem(art.outputs[i]); !problem.empty())
            return art.where + ": " + problem;
          if (std::string error = Claim(art.outputs[i], art.where); !error.empty()) return error;
          const auto& pixels = i == 0 ? first : SecondOfPair(image);
          if (std::string error = Write(art.outputs[i], ImageFileBytes(image.width, image.height, pixels));
              !error.empty()) {
            return error;
          }
        }
      }
    }
    return "";
  }

  // A fresh tree, but for the player's saved game.
  std::string Clear(std::string& savedGame) {
    const fs::path data = out / "DATA";
    std::error_code ec;
    const fs::path save = HostPath(out, kSaveFile);
    if (fs::is_regular_file(save, ec)) savedGame = ReadBytes(save);
    fs::remove_all(data, ec);
    if (ec) return "cannot clear " + data.string() + ": " + ec.message();
    return "";
  }

  std::string Run() {
    std::error_code ec;
    if (!fs::is_directory(src / "data", ec) || !fs::is_directory(src / "art", ec)) {
      return src.string() + " holds no game sources (data/ and art/)";
    }
    std::string savedGame = "\"!SAVE\",0\r\n";
    if (std::string error = Clear(savedGame); !error.empty()) return error;
    if (std::string error = CopyData(); !error.empty()) return error;
    if (std::string error = BuildArt(); !error.empty()) return error;
    if (written.count(kSaveFile)) return std::string(kSaveFile) + " is the player's and is not built";
    return Write(kSaveFile, savedGame);
  }
};

}  // namespace

std::string BuildGame(const fs::path& src, const fs::path& out) {
  Builder builder{src, out, {}};
  try {
    return builder.Run();
  } catch (const fs::filesystem_error& e) {
    return e.what();
  }
}

int BuildGameCommand(const std::string& src, const std::string& out) {
  if (const std::string error = BuildGame(PathOfText(src), PathOfText(out)); !error.empty()) {
    std::fprintf(stderr, "zodotool: build-game: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
