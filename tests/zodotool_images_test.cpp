// zodotool's image conversions and build-game, run as the author runs them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_file.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(ZODO_BINARY_DIR) / "zodotool";

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("zodo_images_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

// The tool with the words of `args` (split as the shell splits them): its exit status.
int Tool(const std::string& args) {
  return RunProgram({"/bin/sh", "-c", kTool.string() + " " + args}).status;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A run of the tool with its standard output and standard error.
struct Output {
  int status = -1;
  std::string out, err;
};

Output RunTool(const fs::path& dir, const std::string& args) {
  const ProgramOutput run = RunProgramCall({{"/bin/sh", "-c", kTool.string() + " " + args}, dir, {}, {}});
  return {run.status, run.out, run.err};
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
      {"a line end of CR alone", "data/A.SPT", "!STARTSCRIPT\r!ENDSCRIPT\r\n"},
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

namespace {

std::uint32_t Crc(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The PNG chunk that begins at `at` (its length, type, data and checksum).
struct Chunk {
  std::size_t at, length;
};

Chunk FindChunk(const std::string& png, const std::string& type) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = (std::size_t(std::uint8_t(png[at])) << 24) |
                               (std::uint8_t(png[at + 1]) << 16) | (std::uint8_t(png[at + 2]) << 8) |
                               std::uint8_t(png[at + 3]);
    if (png.compare(at + 4, 4, type) == 0) return {at, length};
    at += 12 + length;
  }
  return {0, 0};
}

void SetChunkCrc(std::string& png, const Chunk& chunk) {
  const std::uint32_t crc = Crc(png.substr(chunk.at + 4, 4 + chunk.length));
  for (int i = 0; i < 4; ++i) png[chunk.at + 8 + chunk.length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

}  // namespace

// libpng's failures come back through its error path: each damaged file is refused with one line
// that names it, and the tool ends in order.
TEST(ZodotoolImages, Png2ImgRefusesDamagedPngFilesInOneLine) {
  TempDir t;
  std::vector<unsigned char> pixels(32 * 32);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(WriteIndexedPng((t.dir / "good.png").string(), 32, 32, pixels.data()), "");
  const std::string good = Bytes(t.dir / "good.png");
  const Chunk data = FindChunk(good, "IDAT"), header = FindChunk(good, "IHDR");
  ASSERT_GT(data.length, 8u);
  ASSERT_EQ(header.length, 13u);

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badCrc = good;
  badCrc[data.at + 8 + data.length / 2] ^= 0x55;
  std::string badType = good;
  badType[header.at + 8 + 9] = 5;  // no such colour type
  SetChunkCrc(badType, header);
  const Case cases[] = {
      {"cut short", good.substr(0, data.at + 8 + data.length / 2)},
      {"bad checksum", badCrc},
      {"wrong colour type", badType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = t.dir / "damaged.png";
    Write(in, c.bytes);
    const Output run = RunTool(t.dir, "png2img " + in.string() + " " + (t.dir / "OUT.IMG").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("zodotool: " + in.string() + ": damaged PNG file (", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(
      RunTool(t.dir, "png2img " + (t.dir / "good.png").string() + " " + (t.dir / "OUT.IMG").string()).status,
      0);
}

// A painted picture with colours just off the palette: refused, with the way out named; with
// --nearest each pixel takes the nearest entry and the count is told.
TEST(ZodotoolImages, Png2ImgNearestMovesColoursOffThePalette) {
  TempDir t;
  const fs::path in = t.dir / "painted.png";
  {
    FILE* file = std::fopen(in.string().c_str(), "wb");
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 3, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Pure white (15), a white one step off, and a red one step off (40 is 255, 0, 0).
    png_byte row[] = {255, 255, 255, 254, 255, 255, 250, 3, 0};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  const std::string out = (t.dir / "OUT.IMG").string();
  const Output refused = RunTool(t.dir, "png2img " + in.string() + " " + out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("pixel (1,0) has the colour #feffff, which is not in the default palette"),
            std::string::npos);
  EXPECT_NE(refused.err.find("--nearest"), std::string::npos) << refused.err;

  const Output moved = RunTool(t.dir, "png2img " + in.string() + " " + out + " --nearest");
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, in.string() + ": 2 pixels not in the default palette moved to the nearest colour\n");
  EXPECT_EQ(Pixels(Bytes(out)), std::string("\x0f\x0f\x28", 3));
}

TEST(ZodotoolImages, PaletteForPaintPrograms) {
  TempDir t;
  ASSERT_EQ(RunTool(t.dir, (t.dir / "zodo.gpl").string().insert(0, "palette ")).status, 0);
  const std::string gpl = Bytes(t.dir / "zodo.gpl");
  EXPECT_EQ(gpl.rfind("GIMP Palette\n", 0), 0u);
  EXPECT_NE(gpl.find("255   0   0\tindex 40\n"), std::string::npos);
  EXPECT_EQ(std::count(gpl.begin(), gpl.end(), '\t'), 256);

  ASSERT_EQ(RunTool(t.dir, "palette " + (t.dir / "zodo.pal").string()).status, 0);
  const std::string pal = Bytes(t.dir / "zodo.pal");
  EXPECT_EQ(pal.rfind("JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n", 0), 0u);
  EXPECT_EQ(std::count(pal.begin(), pal.end(), '\n'), 3 + 256);

  // The swatch: 16 x 16 squares of 12 pixels, each of its index; read back as an image file.
  ASSERT_EQ(RunTool(t.dir, "palette " + (t.dir / "zodo.png").string()).status, 0);
  ASSERT_EQ(Tool("png2img " + (t.dir / "zodo.png").string() + " " + (t.dir / "SWATCH.IMG").string()), 0);
  const std::string swatch = Pixels(Bytes(t.dir / "SWATCH.IMG"));
  ASSERT_EQ(swatch.size(), 192u * 192u);
  EXPECT_EQ(static_cast<unsigned char>(swatch[(2 * 12 + 3) * 192 + 8 * 12 + 5]), 40);
  EXPECT_EQ(static_cast<unsigned char>(swatch[191 * 192 + 191]), 255);

  EXPECT_EQ(RunTool(t.dir, "palette " + (t.dir / "zodo.bmp").string()).status, 2);
}

TEST(ZodotoolImages, Img2PngGivenAPngSaysSo) {
  TempDir t;
  const unsigned char pixels[] = {1, 2};
  ASSERT_EQ(WriteIndexedPng((t.dir / "a.png").string(), 2, 1, pixels), "");
  const Output run =
      RunTool(t.dir, "img2png " + (t.dir / "a.png").string() + " " + (t.dir / "b.png").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zodotool: " + (t.dir / "a.png").string() +
                ": this is a PNG picture, not an image file of the game (png2img turns it into one)\n");
}

// An image file is read no further than the game loads of one (its header's length word bounds
// it), so a stream or a device named as the input cannot fill the memory.
TEST(ZodotoolImages, Img2PngReadsNoMoreThanAnImageFileHolds) {
  TempDir t;
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(WriteIndexedPng((t.dir / "in.png").string(), 8, 1, pixels), "");
  ASSERT_EQ(Tool("png2img " + (t.dir / "in.png").string() + " " + (t.dir / "IN.IMG").string()), 0);
  const std::string image = Bytes(t.dir / "IN.IMG");
  // A FIFO that gives the image, then megabytes more for as long as the tool reads.
  const fs::path fifo = t.dir / "endless.img";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string more = image + std::string(1u << 20, '\x55');
    for (std::size_t at = 0; fd >= 0 && written < (64u << 20);) {
      const ssize_t n = ::write(fd, more.data() + at, more.size() - at);
      if (n <= 0) break;  // the tool has stopped reading
      written += static_cast<std::size_t>(n);
      at = (at + static_cast<std::size_t>(n)) % more.size();
      if (at < image.size()) at = image.size();
    }
    if (fd >= 0) ::close(fd);
  });
  const Output run = RunTool(t.dir, "img2png " + fifo.string() + " " + (t.dir / "out.png").string());
  writer.join();
  std::signal(SIGPIPE, oldPipeHandler);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(written, 4u << 20) << "the tool read on past the image";
  ASSERT_EQ(Tool("png2img " + (t.dir / "out.png").string() + " " + (t.dir / "OUT.IMG").string()), 0);
  EXPECT_EQ(Bytes(t.dir / "OUT.IMG"), image);
}

TEST(ZodotoolImages, VersionAndHelp) {
  TempDir t;
  EXPECT_EQ(RunTool(t.dir, "--version").out, "zodotool 0.2.0\n");
  const Output help = RunTool(t.dir, "--help");
  for (const char* word : {"new DIR", "palette OUT", "--nearest", "--version", "docs/authoring.md"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

// Sources saved by an editor with LF line ends build as the game reads them, and the tool says
// which files it converted; CR LF files are copied untouched.
TEST(ZodotoolImages, BuildGameWritesLfSourcesWithCrLf) {
  TempDir t;
  const fs::path src = t.dir / "src", out = t.dir / "out";
  Write(src / "data/STARTUP/INTRO.SPT", "!STARTSCRIPT\n@KEY\r\n!ENDSCRIPT\n");
  Write(src / "data/STARTUP/TITLE.SPT", "!STARTSCRIPT\r\n!ENDSCRIPT\r\n");
  fs::create_directories(src / "art");
  const Output run = RunTool(t.dir, "build-game " + src.string() + " " + out.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "build-game: DATA\\STARTUP\\INTRO.SPT: LF line ends written as CR LF\n");
  EXPECT_EQ(Bytes(out / "DATA/STARTUP/INTRO.SPT"), "!STARTSCRIPT\r\n@KEY\r\n!ENDSCRIPT\r\n");
  EXPECT_EQ(Bytes(out / "DATA/STARTUP/TITLE.SPT"), "!STARTSCRIPT\r\n!ENDSCRIPT\r\n");
}

// A paint program's PNG8 has a palette of its own: its pixels are taken by their colours, as an
// RGB picture's are, and the tool says how many moved; where its colour is the game's at that
// index, an index stays.
TEST(ZodotoolImages, Png2ImgTakesAnIndexedPngOfAnotherPaletteByItsColours) {
  TempDir t;
  const auto writeIndexed = [](const fs::path& path, std::vector<png_color> colours,
                               std::vector<png_byte> row) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(row.size()), 1, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  };
  // Brown (the game's 6) and white (15) at indices of their own; blue is the game's 1 at 1.
  const fs::path in = t.dir / "idx.png";
  writeIndexed(in, {{170, 85, 0}, {0, 0, 170}, {255, 255, 255}}, {0, 0, 1, 2});
  const std::string out = (t.dir / "OUT.TIL").string();
  const Output taken = RunTool(t.dir, "png2img " + in.string() + " " + out);
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.out, in.string() +
                           ": its palette is not the game's: 3 pixels moved to the game's index of "
                           "their colour\n");
  EXPECT_EQ(Pixels(Bytes(out)), std::string("\x06\x06\x01\x0f", 4));

  // A colour the game has not is refused as in an RGB picture, or moved with --nearest.
  writeIndexed(in, {{170, 85, 0}, {254, 255, 255}}, {0, 1});
  const Output refused = RunTool(t.dir, "png2img " + in.string() + " " + out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("pixel (1,0) has the colour #feffff"), std::string::npos) << refused.err;
  const Output moved = RunTool(t.dir, "png2img " + in.string() + " " + out + " --nearest");
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, in.string() +
                           ": its palette is not the game's: 1 pixel moved to the game's index of its "
                           "colour\n" +
                           in.string() +
                           ": 1 pixel not in the default palette moved to the nearest colour\n");
  EXPECT_EQ(Pixels(Bytes(out)), std::string("\x06\x0f", 2));
}
