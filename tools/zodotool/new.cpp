// new: a small playable game to start from. DIR gets the game's sources (data/ and art/, as the
// sample game keeps them) and their playable tree in DIR/build, which lint passes and the engine
// plays from its title into its map.
#include <cstdio>
#include <filesystem>

#include "build_game.h"
#include "image_file.h"
#include "scaffold_files.h"
#include "services/text_path.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

// The name the scaffold's files carry, replaced by the title given.
const std::string kPlaceholder = "MY NEW GAME";

// The game's letters (the scaffold's font) and the 40 text cells of a fade limit the title.
std::string CheckTitle(const std::string& title) {
  if (title.empty() || title.size() > 40) return "the title must be 1 to 40 characters long";
  for (char c : title) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && std::string(" '?!:.,-").find(c) == std::string::npos) {
      return std::string("the title holds '") + c +
             "', which has no letter in the game's font (A-Z, 0-9, blank and ' ? ! : . , -)";
    }
  }
  return "";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The title centred: in the game's letters on the title screen (53 cells of 6 pixels) and in
// the text cells of the introduction's fade (40 cells).
std::string WithTitle(std::string text, const std::string& title) {
  const int length = static_cast<int>(title.size());
  std::string upper = title;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  text = ReplaceAll(text, "@WRITE,21,5,\"" + kPlaceholder + "\"",
                    "@WRITE," + std::to_string((53 - length) / 2) + ",5,\"" + upper + "\"");
  text = ReplaceAll(text, "@FADEFONT,15,8,\"" + kPlaceholder + "\"",
                    "@FADEFONT," + std::to_string((40 - length) / 2 + 1) + ",8,\"" + upper + "\"");
  return ReplaceAll(text, kPlaceholder, upper);
}

int NewFailed(const std::string& error) {
  std::fprintf(stderr, "zodotool: new: %s\n", error.c_str());
  return 1;
}

}  // namespace

int NewCommand(const std::string& dirName, const std::optional<std::string>& given) {
  const std::string title = given.value_or(kPlaceholder);
  if (const std::string error = CheckTitle(title); !error.empty()) return NewFailed(error);
  const fs::path dir = PathOfText(dirName);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
    return NewFailed(dir.string() + " exists and is not empty; name a new directory");
  }
  for (const ScaffoldFile& file : ScaffoldFiles()) {
    const fs::path path = dir / file.path;
    fs::create_directories(path.parent_path(), ec);
    std::string bytes(reinterpret_cast<const char*>(file.bytes), file.size);
    if (path.extension() != ".txt") bytes = WithTitle(bytes, title);
    if (const std::string error = WriteBinaryFile(TextOfPath(path), bytes); !error.empty())
      return NewFailed(error);
  }
  if (const std::string error = BuildGame(dir, dir / "build"); !error.empty()) return NewFailed(error);
  const std::string d = dir.string();
  std::printf(
      "zodotool: a new game in %s: its sources in %s/data and %s/art, the playable game in %s/build\n"
      "  play it:         zododuri --game %s/build\n"
      "  after a change:  zodotool build-game %s %s/build && zodotool lint %s/build\n"
      "  the guide:       docs/authoring.md\n",
      d.c_str(), d.c_str(), d.c_str(), d.c_str(), d.c_str(), d.c_str(), d.c_str(), d.c_str());
  return 0;
}
