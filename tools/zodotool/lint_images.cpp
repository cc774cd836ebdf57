// lint: image files against their buffers and the screen, the engine's own texts, and the letters
// of every character the game can draw in its font.
#include <algorithm>
#include <fstream>

#include "lint.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Changes only the ASCII letters a to z; every other byte passes through as it is. It takes its
// argument by value, so the caller's string keeps its case. DropText folds both sides with it to
// compare without regard to case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Size(const ImageInfo& info) {
  return std::to_string(info.width) + " x " + std::to_string(info.height);
}

// The widest number text a 16-bit value gives, for texts whose numbers change in play.
const std::string kNumber = NumberText(32767);

struct Buffer {
  const char* name;
  std::size_t bytes;  // 0 for pictures, whose buffer is sized from the file
};

// The fixed capacities, in bytes, that Image holds a file's data and its pixel block against. A 0
// means there is no fixed capacity to compare with.
Buffer BufferOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::Letter:
      return {"letter", 80};
    case ImageKind::Sprite:
      return {"sprite", 512};
    case ImageKind::Tile:
      return {"tile", 512};
    case ImageKind::Block:
      return {"enemy and effect", 16384};
    case ImageKind::Picture:
      return {"picture", 0};
  }
  return {"image", 0};
}

// The ImageFile header and its block, as LoadImageFile and PutImage take them.
// Only the file's length and its first 11 bytes (the header and the block's size) are needed.
ImageInfo ReadImageInfo(Linter& lint, const std::string& name, const fs::path& path) {
  ImageInfo info;
  std::error_code ec;
  info.fileLength = fs::file_size(path, ec);
  // Zero-filled, so a file shorter than 11 bytes leaves zeros in the tail instead of stray values.
  std::vector<std::uint8_t> data(11, 0);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // On failure file_size returns the largest possible value, which the length test alone would let
  // through, so the error code is tested as well.
  if (ec || info.fileLength < 7) {
    lint.Report(name, "too short for an image file: " + std::to_string(info.fileLength) +
                          " bytes, the header alone is 7");
    return info;
  }
  // Two bytes, low one first: 4 and 1 give 4 + 256 = 260, the data of a 16 x 16 tile.
  info.dataLength = data[5] | (data[6] << 8);
  if (7 + info.dataLength > info.fileLength) {
    lint.Report(name, "its data length of " + std::to_string(info.dataLength) +
                          " bytes runs past the end of the file (" + std::to_string(info.fileLength - 7) +
                          " bytes after the header)");
    return info;
  }
  // The block starts with 4 bytes of width and height. Past this test the file is known to have at
  // least 7 + 4 = 11 bytes, so data[7] to data[10] below really come from it.
  if (info.dataLength < 4) {
    lint.Report(name, "its data of " + std::to_string(info.dataLength) + " bytes holds no image block");
    return info;
  }
  // The width is stored in bits, 8 to a pixel: 128 means 16 pixels. An uneven width is reported
  // and then rounded down, so 130 also goes on as 16.
  const int bits = data[7] | (data[8] << 8);
  if (bits % 8 != 0)
    lint.Report(name, "its width of " + std::to_string(bits) + " bits is not a whole number of pixels");
  info.width = bits / 8;
  info.height = data[9] | (data[10] << 8);
  const std::size_t needed = 4 + static_cast<std::size_t>(info.width) * info.height;
  // Too few pixels is reported without returning: the dimensions are still known, so the placement
  // checks can go on with them.
  if (needed > info.dataLength) {
    lint.Report(name, "its " + Size(info) + " pixels need " + std::to_string(needed) +
                          " bytes, but its data holds " + std::to_string(info.dataLength));
  }
  // Set only once the width and height have been read. Image gives its callers no dimensions
  // without it.
  info.loaded = true;
  return info;
}

// The right and bottom limits are exclusive: an image whose x plus width equals kScreenWidth still
// fits, as its last pixel is in the last column.
bool OnScreen(const ImageInfo& info, const ImagePlace& p) {
  return p.x >= 0 && p.y >= 0 && p.x + info.width <= kScreenWidth && p.y + info.height <= kScreenHeight;
}

// A letter over the dialog box's three outlines: the box's inside runs from 3 to the width less 4.
bool InBoxFrame(const ImageInfo& info, const ImagePlace& p) {
  // A letter that ends at or above the top of the box cannot touch its frame, so it passes
  // whatever its x.
  if (p.y + info.height <= kDialogTop) return false;
  // The right and bottom sums point one past the last pixel, so the last column allowed is
  // kScreenWidth - 4 and the last row kDialogBottom - 3.
  return p.x < 3 || p.x + info.width > kScreenWidth - 3 || p.y < kDialogTop + 3 ||
         p.y + info.height > kDialogBottom - 2;
}

}  // namespace

// Resolves the path, reads the header through the cache, then checks the file against the buffer
// of its kind and against each place. An empty referrer means the engine itself opens the file, so
// a missing one is blamed on its own name. The result is empty when the path does not resolve, the
// file is absent or its header gives no dimensions; an image with other faults is still returned.
std::optional<ImageInfo> Linter::Image(const std::string& referrer, const std::string& dosPath,
                                       ImageKind kind, const std::vector<ImagePlace>& places) {
  const auto path = Resolve(referrer, dosPath);
  if (!path) return std::nullopt;
  const std::string name = DisplayName(dosPath);
  // The key is the resolved path, so a file named by many maps or texts is read, and its header
  // faults reported, once. The checks further down run on every call, because they depend on the
  // kind and the places.
  auto cached = imageCache.find(path->string());
  if (cached == imageCache.end()) {
    std::error_code ec;
    std::optional<ImageInfo> info;
    // An empty name, a directory or an absent file leaves info empty. That result is cached too,
    // and each referrer still gets its own report below.
    if (!dosPath.empty() && fs::is_regular_file(*path, ec)) info = ReadImageInfo(*this, name, *path);
    cached = imageCache.emplace(path->string(), info).first;
  }
  const std::optional<ImageInfo>& info = cached->second;
  const std::string blame = referrer.empty() ? name : referrer;
  if (!info) {
    Report(blame, referrer.empty() ? "missing: the game opens it" : "cannot open " + Quoted(dosPath));
    return std::nullopt;
  }
  const Buffer buffer = BufferOf(kind);
  std::size_t capacity = buffer.bytes;
  if (kind == ImageKind::Picture) {
    if (info->fileLength >= 32768) {
      Report(name, "a picture file of " + std::to_string(info->fileLength) +
                       " bytes; pictures must be under 32768");
    }
    capacity = 2 * (info->fileLength / 2 + 1);
  } else if (info->dataLength > capacity) {
    Report(name, "its data of " + std::to_string(info->dataLength) + " bytes is over the " + buffer.name +
                     " buffer of " + std::to_string(capacity) + " bytes");
  }
  if (!info->loaded) return std::nullopt;
  const std::size_t block = 4 + static_cast<std::size_t>(info->width) * info->height;
  // Here the header claims more pixels than the buffer takes although the stored data fits: a 10 x
  // 8 letter needs 4 + 80 = 84 bytes against 80. Data that is itself too long was reported just
  // above and is not reported again.
  if (kind != ImageKind::Picture && block > capacity && info->dataLength <= capacity) {
    Report(name, "its " + Size(*info) + " pixels need " + std::to_string(block) + " bytes, more than the " +
                     buffer.name + " buffer of " + std::to_string(capacity));
  }
  // Stops at the first place that fails, so a tile used in many cells gives one report per call.
  for (const ImagePlace& p : places) {
    if (!OnScreen(*info, p)) {
      Report(blame, "the image " + Quoted(dosPath) + " (" + Size(*info) + ") at (" + std::to_string(p.x) +
                        ", " + std::to_string(p.y) + ") falls off the screen");
      break;
    }
  }
  return info;
}

// Checks two files drawn together at the same places. Sizes are compared only when both could be
// read, and a difference is blamed on the second file.
void Linter::MaskedPair(const std::string& referrer, const std::string& first, const std::string& second,
                        ImageKind kind, const std::vector<ImagePlace>& places) {
  const auto a = Image(referrer, first, kind, places);
  const auto b = Image(referrer, second, kind, places);
  if (a && b && (a->width != b->width || a->height != b->height)) {
    Report(DisplayName(second),
           "its " + Size(*b) + " pixels differ from the " + Size(*a) + " of its pair " + Quoted(first));
  }
}

// A text without a place: Letters makes sure its characters have letter files but does not measure
// it.
void Linter::Text(const std::string& source, const std::string& text) {
  texts.push_back({source, text, false, 0, 0, false});
}

// A text with a place, checked for letters and measured. Story marks a choice's answer through
// texts.back() right after this call, so the new entry must be the last one pushed.
void Linter::Text(const std::string& source, int column, int row, const std::string& text) {
  texts.push_back({source, text, true, column, row, false});
}

void Linter::Text(const std::string& source, TextCell cell, const std::string& text) {
  Text(source, cell.column, cell.row, text);
}

// The joined line is queued for measuring only, and its two parts are queued again without a place
// for their letters. That way a missing letter in the name is blamed on the file that gives the
// name, and one in the surrounding text on the font.
void Linter::Composed(const std::string& source, TextCell cell, const std::string& before,
                      const std::string& name, const std::string& after) {
  texts.push_back({source, before + name + after, true, cell.column, cell.row, true});
  Text(source, name);
  Text(DisplayName("DATA\\FONT"), before + after);
}

// What a victory at a drop level says it gives, with roll k: the drink's name as it is, since the
// text has no field to fill (the game refuses a definition whose drop text holds one).
void Linter::DropText(const std::string& font, int level, int k, const std::string& drink) {
  // Needs a level from 1 up, since it is used less one as an index; FixedTexts lets only 1 to 3
  // through, with k 0 or 1.
  const std::string& text = game.texts.dropLines[level - 1][k];
  const std::string name = "DROP " + std::to_string(level) + " " + std::to_string(k + 1);
  if (Upper(text).find(Upper(drink)) == std::string::npos) {
    Report(font, "the text " + name + " " + Quoted(text) + " names no " + Quoted(drink) +
                     ", the drink a victory at drop level " + std::to_string(level) +
                     " gives with it (see docs/authoring.md#texts)");
  }
  Text(font, kTextCells.message, text);
}

// Queues the engine's texts for Letters, so it has to run before it, and after whatever fills
// itemTexts, skillTexts, itemLevels and the battle and saveDisk flags. Within it, drops and
// lessons join the lists first, since the slot lines and the sets of reachable drinks and skills
// are built from them.
void Linter::FixedTexts() {
  const EngineTexts& t = game.texts;
  const GameDefinition& d = game.definition;
  const std::string font = DisplayName(d.fromFile ? kGameDefinitionFile : "DATA\\FONT");
  const std::string& n = kNumber;
  const TextCells& c = kTextCells;
  const TextCell second = Below(c.message, 1);
  // Changing numbers are filled with kNumber, so a text is measured at its widest.
  const auto fill = [&t, &n](const std::string& text, const std::string& name = "") {
    return FillText(text, {{"HERO", t.heroName}, {"N", n}, {"MAX", n}, {"NAME", name}});
  };
  // The status menu and its two submenus; the items menu's slot numbers show every digit.
  Text(font, "0123456789");
  Text(font, c.statusName, t.heroName);
  Text(font, c.statusHp, fill(t.statusHp));
  Text(font, c.statusSp, fill(t.statusSp));
  Text(font, c.statusAtk, fill(t.statusAtk));
  Text(font, c.statusDef, fill(t.statusDef));
  Text(font, c.statusAgl, fill(t.statusAgl));
  Text(font, c.statusSkl, fill(t.statusSkl));
  for (std::size_t i = 0; i < t.statusEntries.size(); ++i)
    Text(font, Below(c.statusEntry, 2 * static_cast<int>(i)), t.statusEntries[i]);
  Text(font, c.slotTitle, t.itemsTitle);
  Text(font, c.slotLine, SlotLine(t, 10, ""));
  Text(font, c.slotTitle, t.skillsTitle);
  if (saveDisk) {
    Text(font, c.message, t.gameSaved);
    Text(font, c.message, t.saveFailed);
    Text(font, c.message, t.saveDamaged);
  }

  // What a battle can put into the slots: the drops of its item levels and the lessons.
  for (int level : itemLevels) {
    if (level < 1 || level > 3) continue;
    for (int k = 0; k < 2; ++k) {
      const ItemEntry* drop = DroppedItem(d, level, k);
      if (!drop) continue;
      itemTexts.emplace_back(font, drop->name);
      DropText(font, level, k, drop->name);
    }
  }
  if (battle) {
    for (const SkillEntry& skill : d.skills) {
      if (skill.learnedAt > 0) skillTexts.emplace_back(font, skill.name);
    }
  }

  std::set<std::string> drinks, skills;
  // The \x01 byte stands where the name goes, so the line can be cut around it: if a slot line
  // came out as "10.\x01", before gives "10." and after gives nothing.
  const std::string tenth = SlotLine(t, 10, "\x01"), fifth = SlotLine(t, 5, "\x01");
  const auto before = [](const std::string& line) { return line.substr(0, line.find('\x01')); };
  const auto after = [](const std::string& line) { return line.substr(line.find('\x01') + 1); };
  for (const auto& [source, text] : itemTexts) {
    Composed(source, c.slotLine, before(tenth), text, after(tenth));
    if (battle) Composed(source, c.message, before(tenth), text, after(tenth));
    // Only names the catalogue knows have descriptions and banners to check. The set keeps a name
    // found in several files from being handled twice.
    if (FindItem(d, text)) drinks.insert(text);
  }
  for (const auto& [source, text] : skillTexts) {
    Composed(source, c.slotLine, before(fifth), text, after(fifth));
    if (battle) Composed(source, c.message, before(fifth), text, after(fifth));
    if (FindSkill(d, text)) skills.insert(text);
  }
  if (!drinks.empty()) Text(font, c.message, t.itemUsed);
  for (const ItemEntry& item : d.items) {
    if (!drinks.count(item.name)) continue;
    Text(font, c.message, item.description);
    Image(d.fromFile ? font : "", item.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
    if (battle) {
      Text(font, c.message, fill(t.heroDrinks, item.name));
      // The amount is fixed by the item, so the real number is measured here rather than the
      // widest one.
      Text(font, second,
           FillText(item.restoresHp ? t.healsHp : t.healsSp, {{"N", std::to_string(item.amount)}}));
    }
  }
  for (const SkillEntry& skill : d.skills) {
    if (!skills.count(skill.name)) continue;
    for (std::size_t line = 0; line < skill.lines.size(); ++line) {
      Text(font, Below(c.message, static_cast<int>(line)), skill.lines[line]);
    }
    Image(d.fromFile ? font : "", skill.banner, ImageKind::Picture, {{kBannerX, kBannerY}});
  }

  if (!battle) return;
  for (const std::string& entry : t.battleEntries) Text(font, c.message, entry);
  Text(font, c.message, SlotLine(t, 10, ""));
  Text(font, c.battleHp, fill(t.battleHp));
  Text(font, c.battleSp, fill(t.battleSp));
  Text(font, c.message, fill(t.heroStrikes));
  // The skill used is the slot's, whatever its text; slot 1 is filled only by the files.
  for (std::size_t slot = 0; slot < d.skills.size(); ++slot) {
    const SkillEntry& skill = d.skills[slot];
    if (slot == 0 && !skillSlotOne) continue;
    Text(font, c.message, fill(t.heroUsesSkill, skill.name));
    // A heal's number is known from the skill; a hit's changes in play and is measured with
    // kNumber.
    Text(font, second,
         skill.effect == SkillEffect::Heal ? FillText(t.healsHp, {{"N", std::to_string(skill.heals)}})
                                           : fill(t.skillHits));
  }
  for (const std::string& line : t.growth) Text(font, c.message, line);
  for (const SkillEntry& skill : d.skills) {
    if (skill.learnedAt > 0) Text(font, c.message, fill(t.learned, skill.name));
  }
  Text(font, c.message, fill(t.fled));
  std::vector<std::string> pictures = {d.strikePicture};
  for (const SkillEntry& skill : d.skills) {
    if (skill.effect == SkillEffect::Hit) pictures.push_back(skill.picture);
  }
  for (const std::string& picture : pictures) {
    const std::string base = "DATA\\BATTLE\\" + picture;
    MaskedPair("", base + ".ATG", base + ".AGS", ImageKind::Block, {{kEnemyPictureX, kEnemyPictureY}});
  }
}

// Works in two passes over the queued texts: the first finds and loads the letter files needed,
// the second uses their sizes to measure each placed text. A text queued after this call is not
// checked.
void Linter::Letters() {
  // Every character drawn, with the files whose texts draw it.
  std::map<char, std::vector<std::string>> needed;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (const DrawnText& t : texts) {
    if (t.placeOnly) continue;
    for (char letter : t.text) {
      const char c = upper(letter);
      if (c == ' ') continue;
      auto& sources = needed[c];
      if (std::find(sources.begin(), sources.end(), t.source) == sources.end()) sources.push_back(t.source);
    }
  }
  std::map<char, ImageInfo> letters;
  for (const auto& [c, sources] : needed) {
    const std::string base = "DATA\\FONT\\" + LetterBaseName(c);
    std::string missing;
    for (const std::string& file : {base + ".LTR", base + ".LSH"}) {
      if (!FileExists(game.services.files, file) && missing.empty()) missing = file;
    }
    if (!missing.empty()) {
      for (const std::string& source : sources) {
        Report(source, "no letter for " + Quoted(std::string(1, c)) + " (" + missing +
                           "; see docs/authoring.md#letters)");
      }
      // The character stays out of letters, so its files are not reported again as unopenable and
      // the second pass steps over it.
      continue;
    }
    MaskedPair("", base + ".LTR", base + ".LSH", ImageKind::Letter, {});
    if (const auto info = Image("", base + ".LTR", ImageKind::Letter, {})) letters[c] = *info;
  }
  for (const DrawnText& t : texts) {
    if (!t.placed) continue;
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      const auto letter = letters.find(upper(t.text[i]));
      if (letter == letters.end()) continue;
      // A character cell is 6 pixels wide and 9 high: the fourth letter (i = 3) of a text at
      // column 10, row 20 is at x 78, y 180. Skipped blanks and missing letters still count, as
      // the position comes from i.
      const ImagePlace p{6 * (t.column + static_cast<int>(i)), 9 * t.row};
      const std::string at = "the text " + Quoted(t.text) + " at column " + std::to_string(t.column) +
                             ", row " + std::to_string(t.row);
      const std::string letterText = Quoted(std::string(1, t.text[i]));
      if (!OnScreen(letter->second, p)) {
        Report(t.source,
               at + " runs off the screen at its letter " + letterText + " (see docs/authoring.md#screen)");
        // One report per text is enough, since the letters after this one lie further right.
        break;
      }
      if (t.inBox && InBoxFrame(letter->second, p)) {
        Report(t.source, at + " runs into the dialog box's frame at its letter " + letterText +
                             " (its inside runs from x 3 to " + std::to_string(kScreenWidth - 4) +
                             "; see docs/authoring.md#screen)");
        break;
      }
    }
  }
}
