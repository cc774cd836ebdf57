// The enemy file, the battle's set-up and the message and picture steps shared by the battle.
#include <algorithm>

#include "battle/battle.h"
#include "present/layout.h"
#include "script/script.h"

namespace {

// The item reader fails at the end of the file only after skipping blanks; seeing that first
// lets the failure name the marker that is missing.
bool NoItemsLeft(const TextFile& file) {
  return std::all_of(file.data.begin() + static_cast<std::ptrdiff_t>(file.pos), file.data.end(),
                     [](std::uint8_t c) { return c == ' '; });
}

// Skips items up to and including the marker.
void FindMarker(TextFile& file, const std::string& marker) {
  for (;;) {
    if (NoItemsLeft(file)) Fail(file.path + ": marker " + marker + " not found before the end of the file");
    if (ReadItem(file) == marker) return;
  }
}

}  // namespace

// The file's data may fit the buffer while its block header claims more pixels than the buffer
// holds; such a picture is refused here rather than drawn from beyond its data.
void LoadBattlePicture(ScriptView game, const std::string& path, ImageBuffer& buffer) {
  LoadImageFile(game.services.files, path, buffer);
  const std::size_t blockBytes = 4 + static_cast<std::size_t>(buffer.Width()) * buffer.Height();
  if (blockBytes > buffer.Capacity()) {
    Fail(path + ": picture of " + std::to_string(buffer.Width()) + "x" + std::to_string(buffer.Height()) +
         " pixels is larger than its buffer of " + std::to_string(buffer.Capacity()) + " bytes");
  }
}

Battle SetUpBattle(ScriptView game, const std::string& enemyFilePath) {
  SeedRandom(game.services.random, ReadClock(game.services));
  SeedRandom(game.services.random, RandomNumber(game.services.random) * 10000);
  WipeScreen(game);
  Battle battle;
  battle.enemyImage = ImageBuffer(kBattleBufferBytes);
  battle.effectImage = ImageBuffer(kBattleBufferBytes);
  battle.enemyArea = ImageBuffer(kBattleBufferBytes);

  OpenTextFile open(game.services.files, enemyFilePath, kSmallDataLimit);
  TextFile& file = open.file;
  FindMarker(file, "!GRAPHIC");
  LoadBattlePicture(game, ReadItem(file), battle.enemyImage);
  FindMarker(file, "!NAME");
  battle.enemyName = ReadItem(file);
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.enemyImage, RasterOp::Xor);
  ShowBattleMessage(game, FillText(game.texts.enemyAppears, {{"ENEMY", battle.enemyName}}));
  CaptureImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, kEnemyPictureX + kEnemyPictureLast,
               kEnemyPictureY + kEnemyPictureLast, battle.enemyArea);

  // The statistics are read only after the opening message, the file still open.
  FindMarker(file, "!HP");
  ReadInteger(file);
  battle.enemyHp = ReadInteger(file);
  FindMarker(file, "!SP");
  ReadInteger(file);
  ReadInteger(file);
  FindMarker(file, "!ATK");
  battle.enemyAtk = ReadInteger(file);
  FindMarker(file, "!DEF");
  battle.enemyDef = ReadInteger(file);
  FindMarker(file, "!AGL");
  battle.enemyAgl = ReadInteger(file);
  FindMarker(file, "!SKL");
  ReadInteger(file);
  FindMarker(file, "!ITMLV");
  battle.itemLevel = ReadInteger(file);

  battle.redraw = true;
  battle.menu = BattleMenu::Main;
  battle.cursor = 1;
  battle.action.clear();
  return battle;
}

void ReleaseBattle(Battle& battle) {
  battle.enemyImage = ImageBuffer();
  battle.effectImage = ImageBuffer();
  battle.enemyArea = ImageBuffer();
}

void ShowBattleMessage(ScriptView game, const std::string& line1, const std::string& line2) {
  OpenDialogBox(game);
  DrawFontText(game, kTextCells.message, line1);
  if (!line2.empty()) DrawFontText(game, Below(kTextCells.message, 1), line2);
  WaitForKey(game);
  CloseDialogBox(game);
}

void RestoreEnemy(ScriptView game, const Battle& battle) {
  PutImage(game.services.screen, kEnemyPictureX, kEnemyPictureY, battle.enemyArea, RasterOp::Pset);
}
