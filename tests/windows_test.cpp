// The Windows port's own behaviour (built only for Windows; ./run-tests --windows runs it under
// Wine): the saved game's replacement, the player's folders, the writability test.
#include <windows.h>
// shlobj.h after windows.h, which it needs.
#include <gtest/gtest.h>
#include <shlobj.h>
// windows.h names its own ReplaceFile as a macro; the one here is the game's (services/files.h).
#undef ReplaceFile

#include <algorithm>

#include "platform/player_folders.h"
#include "services/files.h"
#include "support/fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR found = nullptr;
  SHGetKnownFolderPath(id, 0, nullptr, &found);
  fs::path folder = found ? found : L"";
  CoTaskMemFree(found);
  return folder;
}

}  // namespace

TEST(WindowsSave, AReplacementIsWholeLeavesNothingBesideAndKeepsAProtectedSave) {
  FixtureGame game;
  Files files;
  files.gameDir = game.dir;
  // The first save, then one over it; new files left by a killed save go.
  ASSERT_TRUE(ReplaceFile(files, "DATA\\SAVE.DAT", "first"));
  game.WriteBytes("DATA\\SAVE.DAT.NEW-12-3", "half");
  game.WriteBytes("DATA\\SAVE.DAT.NEW", "half");
  ASSERT_TRUE(ReplaceFile(files, "DATA\\SAVE.DAT", std::string(100000, 's')));
  EXPECT_EQ(game.ReadBytes("DATA\\SAVE.DAT"), std::string(100000, 's'));
  EXPECT_EQ(Names(game.dir / "DATA"), (std::vector<std::string>{"SAVE.DAT", "STARTUP"}));

  // A read-only save is kept as it is, and nothing is left beside it.
  const fs::path save = game.PathOf("DATA\\SAVE.DAT");
  SetFileAttributesW(save.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(ReplaceFile(files, "DATA\\SAVE.DAT", "third"));
  SetFileAttributesW(save.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(game.ReadBytes("DATA\\SAVE.DAT"), std::string(100000, 's'));
  // A folder in the save's place, and a missing folder: refused, nothing made.
  fs::create_directories(game.PathOf("DATA\\DIR.DAT"));
  EXPECT_FALSE(ReplaceFile(files, "DATA\\DIR.DAT", "x"));
  EXPECT_FALSE(ReplaceFile(files, "MISSING\\SAVE.DAT", "x"));
  EXPECT_EQ(Names(game.dir / "DATA"), (std::vector<std::string>{"DIR.DAT", "SAVE.DAT", "STARTUP"}));
}

TEST(WindowsFolders, SettingsAndSavesRoamAndScreenshotsGoToPictures) {
  const fs::path roaming = KnownFolder(FOLDERID_RoamingAppData);
  ASSERT_FALSE(roaming.empty());
  EXPECT_EQ(PlayerDataFolder(), roaming / "Zododuri");
  EXPECT_EQ(DefaultSettingsPath(), roaming / "Zododuri" / "zododuri.conf");
  EXPECT_EQ(PlayerSaveFolder("C:\\Games\\Spring").parent_path(), roaming / "Zododuri" / "saves");
  EXPECT_EQ(ScreenshotFolder(), KnownFolder(FOLDERID_Pictures) / "Zododuri");
}

TEST(WindowsFolders, WritabilityIsTriedAndTheTryLeavesNothing) {
  FixtureGame game;
  EXPECT_TRUE(DirectoryWritable(game.dir));
  // A folder's read-only mark does not stop writing on Windows, so it does not count.
  SetFileAttributesW(game.dir.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DirectoryWritable(game.dir));
  SetFileAttributesW(game.dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(DirectoryWritable(game.dir / "missing"));
  game.WriteBytes("FILE", "x");
  EXPECT_FALSE(DirectoryWritable(game.PathOf("FILE")));
  EXPECT_EQ(Names(game.dir), (std::vector<std::string>{"DATA", "FILE"}));
}
