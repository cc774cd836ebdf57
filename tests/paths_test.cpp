// DOS paths: backslashes become the host's separator; each part of a path is matched
// case-insensitively against the game directory when the exact name is absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "support/fixture.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

struct PathGame {
  FixtureGame files;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  PathGame() { game->services.files.gameDir = files.dir; }
  // Writes a file under its host name (slashes, exact case) holding its own name.
  void Put(const std::string& hostName) const { files.WriteBytes(hostName, hostName); }
  std::string Read(const std::string& dosPath) const {
    const auto bytes = ReadWholeFile(game->services.files, dosPath);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST(DosPaths, EachPartFallsBackToAnyCase) {
  PathGame g;
  g.Put("DATA/STARTUP/INTRO.SPT");
  g.Put("DATA/maps/town.map");
  g.Put("DATA/Font/a.ltr");
  g.Put("DATA/SPRITES/HERO.SPR");
  g.Put("DATA/SPRITES/hero.spr");
  g.Put("DATA/SPRITES/Cursor.Spr");
  const std::pair<std::string, std::string> cases[] = {
      {"DATA\\STARTUP\\INTRO.SPT", "DATA/STARTUP/INTRO.SPT"},
      {"data\\startup\\intro.spt", "DATA/STARTUP/INTRO.SPT"},
      {"DATA\\MAPS\\TOWN.MAP", "DATA/maps/town.map"},
      {"DATA\\FONT\\A.LTR", "DATA/Font/a.ltr"},
      {"DaTa\\fOnT\\A.lTr", "DATA/Font/a.ltr"},
      // The exact name wins over another that differs only in case.
      {"DATA\\SPRITES\\HERO.SPR", "DATA/SPRITES/HERO.SPR"},
      {"DATA\\SPRITES\\hero.spr", "DATA/SPRITES/hero.spr"},
      {"DATA\\SPRITES\\CURSOR.SPR", "DATA/SPRITES/Cursor.Spr"},
  };
  for (const auto& [dosPath, hostName] : cases) {
    EXPECT_TRUE(FileExists(g.game->services.files, dosPath)) << dosPath;
    EXPECT_EQ(g.Read(dosPath), hostName) << dosPath;
    EXPECT_EQ(FileLength(g.game->services.files, dosPath), hostName.size()) << dosPath;
    EXPECT_EQ(ResolvePath(g.game->services.files, dosPath), g.files.dir / hostName) << dosPath;
  }
}

TEST(DosPaths, MissingFilesAreFailuresNamingThePath) {
  PathGame g;
  g.Put("DATA/STARTUP/INTRO.SPT");
  for (const std::string missing : {"DATA\\STARTUP\\TITLE.SPT", "DATA\\NOWHERE\\INTRO.SPT", "DATA\\STARTUP",
                                    "DATA\\STARTUP\\INTRO.SP", ""}) {
    EXPECT_FALSE(FileExists(g.game->services.files, missing)) << missing;
    try {
      ReadWholeFile(g.game->services.files, missing);
      ADD_FAILURE() << missing << " was read";
    } catch (const FatalError& e) {
      EXPECT_NE(e.message.find("\"" + missing + "\""), std::string::npos) << e.message;
    }
    EXPECT_THROW(FileLength(g.game->services.files, missing), FatalError) << missing;
  }
}

// ".." may go back up inside the game directory, never above it.
TEST(DosPaths, APathMayNotLeaveTheGameDirectory) {
  PathGame g;
  g.Put("DATA/STARTUP/INTRO.SPT");
  EXPECT_EQ(g.Read("DATA\\..\\DATA\\.\\STARTUP\\INTRO.SPT"), "DATA/STARTUP/INTRO.SPT");
  for (const std::string outside : {"..\\INTRO.SPT", "DATA\\..\\..\\INTRO.SPT",
                                    ".\\..\\DATA\\STARTUP\\INTRO.SPT", "DATA/../../etc/passwd"}) {
    try {
      g.Read(outside);
      ADD_FAILURE() << outside << " was read";
    } catch (const FatalError& e) {
      EXPECT_NE(e.message.find("leaves the game directory: \"" + outside + "\""), std::string::npos)
          << e.message;
    }
  }
}

// Paths that leave the game directory on some system are refused on every system, each with its
// one line: a share, a drive letter or a stream, a device name in any part.
TEST(DosPaths, SharesDrivesAndDevicesAreRefusedOnEverySystem) {
  PathGame g;
  g.Put("DATA/PICTURES/CONSOLE.PIC");
  g.Put("DATA/PICTURES/COM10.PIC");
  g.Put("DATA/PICTURES/NULL.PIC");
  g.Put("DATA/PICTURES/OUTSIDE.PIC");
  // Names that only resemble the refused ones stay fine, and one leading separator stays below
  // the game directory as it always has.
  for (const std::string inside : {"DATA\\PICTURES\\CONSOLE.PIC", "DATA\\PICTURES\\COM10.PIC",
                                   "DATA\\PICTURES\\NULL.PIC", "\\DATA\\PICTURES\\OUTSIDE.PIC"}) {
    EXPECT_EQ(PathProblem(inside), "") << inside;
    EXPECT_NO_THROW(g.Read(inside)) << inside;
  }
  const std::pair<std::string, std::string> refused[] = {
      {"C:\\OUTSIDE.PIC", "names a drive or a stream"},
      {"C:OUTSIDE.PIC", "names a drive or a stream"},
      {"DATA\\PICTURES\\OUTSIDE.PIC:SECRET", "names a drive or a stream"},
      {"DATA\\c:\\OUTSIDE.PIC", "names a drive or a stream"},
      {"\\\\SERVER\\SHARE\\OUTSIDE.PIC", "names a share or a device"},
      {"//SERVER/SHARE/OUTSIDE.PIC", "names a share or a device"},
      {"\\\\.\\PHYSICALDRIVE0", "names a share or a device"},
      {"\\\\?\\C:\\OUTSIDE.PIC", "names a share or a device"},
      {"CON", "names a device (CON)"},
      {"DATA\\PICTURES\\nul.pic", "names a device (nul.pic)"},
      {"DATA\\AUX\\OUTSIDE.PIC", "names a device (AUX)"},
      {"DATA\\PRN.TXT", "names a device (PRN.TXT)"},
      {"DATA\\COM1", "names a device (COM1)"},
      {"DATA\\LPT9.PIC", "names a device (LPT9.PIC)"},
      {"DATA\\CON .PIC", "names a device (CON .PIC)"},
      {"DATA\\CONOUT$", "names a device (CONOUT$)"},
  };
  for (const auto& [dosPath, why] : refused) {
    const std::string line = PathProblem(dosPath);
    EXPECT_EQ(line.rfind("path leaves the game directory: \"" + dosPath + "\" " + why, 0), 0u) << line;
    try {
      g.Read(dosPath);
      ADD_FAILURE() << dosPath << " was read";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, line);
    }
    EXPECT_THROW(ReplaceFile(g.game->services.files, dosPath, "x"), FatalError) << dosPath;
  }
}

// A data file that is a link, or lies in a folder that is one, is read when it stays inside the
// game directory and refused like ".." when it leads out of it.
TEST(DosPaths, ALinkOutOfTheGameDirectoryIsRefusedAndOneInsideIsFollowed) {
  PathGame g;
  g.Put("DATA/PICTURES/REAL.PIC");
  FixtureGame outside;
  outside.WriteBytes("SECRET.TXT", "secret");
  const fs::path pictures = g.files.dir / "DATA" / "PICTURES";
  fs::create_symlink("REAL.PIC", pictures / "INSIDE.PIC");
  fs::create_symlink(g.files.dir / "DATA", pictures / "UP");
  fs::create_symlink(outside.dir / "SECRET.TXT", pictures / "LINK.PIC");
  fs::create_symlink(outside.dir, pictures / "AWAY");
  EXPECT_EQ(g.Read("DATA\\PICTURES\\INSIDE.PIC"), "DATA/PICTURES/REAL.PIC");
  EXPECT_EQ(g.Read("DATA\\PICTURES\\UP\\PICTURES\\REAL.PIC"), "DATA/PICTURES/REAL.PIC");
  for (const std::string link : {"DATA\\PICTURES\\LINK.PIC", "DATA\\PICTURES\\AWAY\\SECRET.TXT"}) {
    try {
      g.Read(link);
      ADD_FAILURE() << link << " was read";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, "path leaves the game directory: \"" + link +
                               "\" goes through a link to outside it; keep it inside");
    }
    EXPECT_THROW(FileLength(g.game->services.files, link), FatalError) << link;
  }
  // A file written into a folder that leads out is refused too.
  EXPECT_THROW(ReplaceFile(g.game->services.files, "DATA\\PICTURES\\AWAY\\NEW.TXT", "x"), FatalError);
  EXPECT_FALSE(fs::exists(outside.dir / "NEW.TXT"));
}

// A FIFO swapped in for a data file between a check and the open would hang the open; the file
// is opened without waiting and then checked. The reader runs in a child that an alarm ends if
// it hangs.
TEST(DosPaths, AFifoSwappedInForADataFileNeverHangsTheRead) {
  PathGame g;
  g.Put("DATA/REAL.SPT");
  const fs::path data = g.files.dir / "DATA";
  ASSERT_EQ(mkfifo((data / "PIPE").c_str(), 0644), 0);
  fs::create_symlink("REAL.SPT", data / "X.SPT");
  const pid_t reader = fork();
  if (reader == 0) {
    alarm(10);
    int fifos = 0;
    for (int i = 0; i < 20000 && fifos < 200; ++i) {
      try {
        ReadWholeFile(g.game->services.files, "DATA\\X.SPT");
      } catch (const FatalError&) {
        ++fifos;
      }
    }
    _exit(0);
  }
  // Swaps the name between the file and the FIFO, each swap one rename.
  int status = 0;
  for (bool fifo = true; waitpid(reader, &status, WNOHANG) == 0; fifo = !fifo) {
    fs::remove(data / "NEXT");
    fs::create_symlink(fifo ? "PIPE" : "REAL.SPT", data / "NEXT");
    fs::rename(data / "NEXT", data / "X.SPT");
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader hung on the FIFO";
}

// End to end: the start's fixed names find an intro stored in lower case, and its files too.
TEST(DosPaths, TheEngineFindsLowerCaseData) {
  FixtureGame game;
  fs::rename(game.dir / "DATA", game.dir / "data");
  fs::rename(game.dir / "data" / "STARTUP", game.dir / "data" / "startup");
  game.WriteText("data\\startup\\intro.spt", "!STARTSCRIPT\n@BANNER, 1, 2, DATA\\PIC\\X.BAN\n!ENDSCRIPT\n");
  game.WriteSolidImage("data\\pic\\x.ban", 2, 2, 9);
  const RunResult run = game.Run("ENTER\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(At(run.screen, 2, 3), 9);
}

}  // namespace
