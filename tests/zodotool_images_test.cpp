// zodotool's image conversions and build-game, run as the author runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/screen_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(ZODO_BINARY_DIR) / "zodotool";

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("zodo_images_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

int Tool(const std::string& args) {
  return std::system((kTool.string() + " " + args + " 2>/dev/null").c_str());
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The pixels of an image file: width, height and the colour indices after the 11-byte header.
std::string Pixels(const std::string& file) { return file.substr(11); }

}  // namespace

TEST(ZodotoolImages, PngToImageFileAndBack) {
  TempDir t;
  // A 3 x 2 picture in the default palette; index 0 and 255 both show black.
  const unsigned char pixels[] = {0, 15, 40, 4, 255, 2};
  ASSERT_EQ(WriteIndexedPng((t.dir / "in.png").string(), 3, 2, pixels), "");
  ASSERT_EQ(Tool("png2img " + (t.dir / "in.png").string() + " " + (t.dir / "OUT.IMG").string()), 0);
  const std::string file = Bytes(t.dir / "OUT.IMG");
  ASSERT_EQ(file.size(), 7u + 4 + 6);
  EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFD);
  EXPECT_EQ(file.substr(5, 6),
            std::string("\x0a\x00\x18\x00\x02\x00", 6));  // length 10, width 3 x 8, height 2
  EXPECT_EQ(Pixels(file), std::string(reinterpret_cast<const char*>(pixels), 6));

  ASSERT_EQ(Tool("img2png " + (t.dir / "OUT.IMG").string() + " " + (t.dir / "back.png").string()), 0);
  ASSERT_EQ(Tool("png2img " + (t.dir / "back.png").string() + " " + (t.dir / "AGAIN.IMG").string()), 0);
  EXPECT_EQ(Bytes(t.dir / "AGAIN.IMG"), file);
}

TEST(ZodotoolImages, BuildGameMakesMaskedPairsLettersAndKeepsTheSavedGame) {
  TempDir t;
  const fs::path src = t.dir / "src", out = t.dir / "out";
  Write(src / "data/STARTUP/INTRO.SPT", "!STARTSCRIPT\r\n!ENDSCRIPT\r\n");
  Write(src / "art/a.txt",
        "; a pair and a letter\n"
        "colour . clear\n"
        "colour r 40 red\n"
        "image DATA\\SPRITES\\X.SPR DATA\\SPRITES\\X.MSK\n"
        "r.\n"
        ".r\n"
        "\n"
        "letter ?\n"
        "r\n");
  ASSERT_EQ(Tool("build-game " + src.string() + " " + out.string()), 0);
  EXPECT_EQ(Bytes(out / "DATA/STARTUP/INTRO.SPT"), "!STARTSCRIPT\r\n!ENDSCRIPT\r\n");
  EXPECT_EQ(Pixels(Bytes(out / "DATA/SPRITES/X.SPR")), std::string("\x28\x00\x00\x28", 4));
  EXPECT_EQ(Pixels(Bytes(out / "DATA/SPRITES/X.MSK")), std::string("\x28\xff\xff\x28", 4));
  EXPECT_TRUE(fs::exists(out / "DATA/FONT/QCM.LTR") && fs::exists(out / "DATA/FONT/QCM.LSH"));
  EXPECT_EQ(Bytes(out / "DATA/SAVE.DAT"), "\"!SAVE\",0\r\n");

  // A rebuild keeps the player's saved game and drops files whose sources are gone.
  Write(out / "DATA/SAVE.DAT", "\"!SAVE\",1\r\n");
  Write(out / "DATA/OLD.SPT", "stale");
  ASSERT_EQ(Tool("build-game " + src.string() + " " + out.string()), 0);
  EXPECT_EQ(Bytes(out / "DATA/SAVE.DAT"), "\"!SAVE\",1\r\n");
  EXPECT_FALSE(fs::exists(out / "DATA/OLD.SPT"));
}

TEST(ZodotoolImages, BuildGameRefusesWhatTheGameCouldNotLoad) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"a line end without CR", "data/A.SPT", "!STARTSCRIPT\n"},
      {"a tile larger than 16 x 16", "art/a.txt",
       "colour g 2\nimage DATA\\TILES\\BIG.TIL\nggggggggggggggggg\n"},
      {"an enemy wider than 65", "art/a.txt",
       "colour g 2\nimage DATA\\ENEMIES\\E.PIC\n"
       "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg\n"},
      {"a letter over 80 bytes", "art/a.txt",
       "colour g 2\nletter A\ngggggggggg\ngggggggggg\ngggggggggg\ngggggggggg\n"
       "gggggggggg\ngggggggggg\ngggggggggg\ngggggggggg\n"},
      {"a character without a colour", "art/a.txt", "colour g 2\nimage DATA\\P.PIC\ngx\n"},
      {"rows of unequal width", "art/a.txt", "colour g 2\nimage DATA\\P.PIC\ngg\ng\n"},
      {"the same file made twice", "art/a.txt", "colour g 2\nimage DATA\\P.PIC\ng\nimage DATA\\P.PIC\ng\n"},
  };
  for (const Case& c : cases) {
    TempDir t;
    const fs::path src = t.dir / "src";
    fs::create_directories(src / "data");
    fs::create_directories(src / "art");
    Write(src / c.file, c.text);
    EXPECT_NE(Tool("build-game " + src.string() + " " + (t.dir / "out").string()), 0) << c.what;
  }
}
