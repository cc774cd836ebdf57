// The pure services: the item reader and writer, raster operations, number texts, music.
#include "services/services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds a file in memory, so the readers run with no disk behind them. The position keeps its
// default and no headings are attached; a test that wants them sets them afterwards. The path
// matters too: FailuresNameTheFile looks for TEST.DAT in the messages.
TextFile FileOf(const std::string& bytes) {
  TextFile f;
  f.path = "TEST.DAT";
  f.data.assign(bytes.begin(), bytes.end());
  return f;
}

// Takes the items from one TextFile, so each read starts where the one before it ended and a wrong
// end shows up in the next item. Asking for more items than the bytes hold throws FatalError.
std::vector<std::string> TextItems(const std::string& bytes, int count) {
  TextFile f = FileOf(bytes);
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(ReadItem(f));
  return items;
}

// The same chain of reads through ReadInteger, which also splits at blanks: "12 34,56" gives three
// numbers where ReadItem would give two texts.
std::vector<int> NumberItems(const std::string& bytes, int count) {
  TextFile f = FileOf(bytes);
  std::vector<int> items;
  for (int i = 0; i < count; ++i) items.push_back(ReadInteger(f));
  return items;
}

// The length of `items` is also the number of reads made, so a case says nothing about what
// follows its last item.
struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
};

TEST(ItemReader, TextItemsSplitAsTheGameReadsThem) {
  // In the lone comma case the comma ends one empty item, CR LF ends a second, and X is the third.
  // The case with code 0 passes the length 5 itself, as a string built from the bare literal would
  // stop at that code.
  const TextCase cases[] = {
      {"quoted comma then word", "  \"A, B\"  ,WORD\r\n", {"A, B", "WORD"}},
      {"unquoted blanks trimmed", "   HELLO THERE   \r\n", {"HELLO THERE"}},
      {"quoted blanks kept", "\"  EAST \"\r\n", {"  EAST "}},
      {"empty line is one item", "\r\nNEXT\r\n", {"", "NEXT"}},
      {"lone comma is two items", ",\r\nX", {"", "", "X"}},
      {"quoted runs over line ends", "\"A\r\nB\"\r\n", {"A\r\nB"}},
      {"quote ends at end of file", "\"OPEN", {"OPEN"}},
      {"code 0 dropped inside quotes", std::string("\"A\0B\"", 5), {"AB"}},
      {"LF dropped in unquoted item", "A\nB,C", {"AB", "C"}},
      {"leading tab dropped", "\tTAB\r\n", {"TAB"}},
      {"text after closing quote starts next item", "\"AB\"CD,E", {"AB", "CD", "E"}},
      {"CR alone ends an item", "A\rB", {"A", "B"}},
      {"several items on a line", "@WRITE, 2, 17, \"HI\"\r\n", {"@WRITE", "2", "17", "HI"}},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TextItems(c.bytes, static_cast<int>(c.items.size())), c.items) << c.name;
  }
}

// A heading looked up in the file's headings ends where reading item by item from the start
// up to it ends: quotes that run over lines, headings inside quotes and after commas, a heading
// twice; one not listed is left to that reading.
TEST(ItemReader, KnownHeadingsEndWhereAReadFromTheStartEnds) {
  const std::string texts[] = {
      "!TILESET\r\n-1,A\r\n!A\r\n1, 2\r\n!B\r\n", "NOTE \"!A\r\n!B\" ,!A\r\n!B\r\n",
      "\"!A\",X,!A\r\n  !B  ,\t!C\r\n!A\r\n",     "!A B\r\n!B\r\n\"!C",
      "X\n!A\r\n!B,\"\r\n!C\r\n\"!C\r\n",
  };
  for (const std::string& text : texts) {
    TextFile indexed = FileOf(text);
    // The index is built from this file's own bytes, because its positions mean something only in
    // the data they were taken from.
    indexed.headings = std::make_shared<const HeadingEnds>(IndexHeadings(indexed.data));
    for (const std::string heading : {"!TILESET", "!A", "!B", "!C", "!A B", "!NONE", "X"}) {
      // A fresh file for each heading makes the plain read begin at 0 and stop at the first match,
      // which settles what is expected of a heading that stands twice.
      TextFile read = FileOf(text);
      bool found = false;
      while (!found && !AtFileEnd(read)) found = ReadItem(read) == heading;
      // A successful lookup moves the position to the heading's end, so it goes back to 0 before
      // the next heading is tried.
      indexed.pos = 0;
      const bool known = SkipToKnownHeading(indexed, heading);
      // Only items that begin with ! are indexed. X is an item of the third text and the plain
      // read finds it, yet the lookup has to answer false.
      EXPECT_EQ(known, found && heading[0] == '!') << text << " " << heading;
      // A failed lookup leaves the position at 0, so the caller can still read item by item from
      // the start.
      EXPECT_EQ(indexed.pos, known ? read.pos : 0u) << text << " " << heading;
    }
    // Past the start a heading is read for, never looked up.
    indexed.pos = 1;
    EXPECT_FALSE(SkipToKnownHeading(indexed, "!B"));
  }
  // The headings kept are bounded: the first ones are known, a later one is read for.
  std::string many;
  // The loop includes its upper bound, so the text holds one heading more than the index keeps:
  // !H0 is inside the limit and the last one just outside.
  for (std::size_t i = 0; i <= kIndexedHeadings; ++i) many += "!H" + std::to_string(i) + ",";
  TextFile file = FileOf(many);
  file.headings = std::make_shared<const HeadingEnds>(IndexHeadings(file.data));
  EXPECT_EQ(file.headings->size(), kIndexedHeadings);
  EXPECT_TRUE(SkipToKnownHeading(file, "!H0"));
  file.pos = 0;
  EXPECT_FALSE(SkipToKnownHeading(file, "!H" + std::to_string(kIndexedHeadings)));
}

struct NumberCase {
  const char* name;
  std::string bytes;
  std::vector<int> values;
};

TEST(ItemReader, NumbersSplitAtBlanksAndRoundHalvesToEven) {
  // Halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. D marks an
  // exponent as E does, and 0E999 is 0, not an overflow. In "12AB,+7" the number stops at A, but
  // the rest of the item is skipped up to the comma, so the next read gives 7.
  const NumberCase cases[] = {
      {"blank and comma separate", "12 34,56\r\n", {12, 34, 56}},
      {"minus sign", "-3\r\n", {-3}},
      {"halves to even", "2.5,3.5,-2.5,0.5,1.5", {2, 4, -2, 0, 2}},
      {"not a number is 0", "DATA\\MAP.MAP,7", {0, 7}},
      {"exponent", "1E3,2.5e1,1D2,0E999", {1000, 25, 100, 0}},
      {"hexadecimal and octal", "&H1F,&O17,&h10", {31, 15, 16}},
      {"digits then junk stop", "12AB,+7", {12, 7}},
      {"empty item is 0", ",5", {0, 5}},
      {"quotes mean nothing", "\"5\",6", {0, 6}},
      {"limits", "32767,-32768", {32767, -32768}},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumberItems(c.bytes, static_cast<int>(c.values.size())), c.values) << c.name;
  }
}

TEST(ItemReader, FailuresNameTheFile) {
  // Numbers must fit 16 signed bits: -32769 is one below the lowest, and &H10000 needs a 17th bit.
  // Blanks alone hold no item, so they fail like an empty file and do not read as 0.
  const std::pair<std::string, std::string> cases[] = {
      {"40000", "number overflow"},   {"-32769", "number overflow"}, {"1E10", "number overflow"},
      {"&H10000", "number overflow"}, {"", "past end of file"},      {"   ", "past end of file"},
  };
  for (const auto& [bytes, failure] : cases) {
    TextFile f = FileOf(bytes);
    try {
      ReadInteger(f);
      // Reached only if the read returned. Without it a missing exception would let the case pass
      // unnoticed.
      ADD_FAILURE() << bytes << " was read";
    } catch (const FatalError& e) {
      EXPECT_NE(e.message.find(failure), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("TEST.DAT"), std::string::npos) << e.message;
    }
  }
  TextFile f = FileOf("LAST\r\n");
  // This read also takes the CR LF after LAST, so the next one finds the end of the file and
  // throws; a final line end does not count as one more empty item.
  ReadItem(f);
  EXPECT_THROW(ReadItem(f), FatalError);
  // Lines that end in LF alone run together into one item; the failure says why.
  TextFile unix = FileOf("!STARTSCRIPT\n@KEY\n!ENDSCRIPT\n");
  ReadItem(unix);
  try {
    ReadItem(unix);
    ADD_FAILURE() << "read past the end";
  } catch (const FatalError& e) {
    EXPECT_NE(e.message.find("past end of file"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("CR LF"), std::string::npos) << e.message;
  }
}

TEST(ItemReader, FixedItemsAreCutOrPadded) {
  // With a width of 5, EAST gains a blank and NORTHERN loses its last three letters. The cut
  // letters are still consumed, or the third read would return them in place of WEST.
  TextFile f = FileOf("EAST,NORTHERN,\"WEST \"");
  EXPECT_EQ(ReadFixedItem(f, 5), "EAST ");
  EXPECT_EQ(ReadFixedItem(f, 5), "NORTH");
  EXPECT_EQ(ReadFixedItem(f, 5), "WEST ");
}

TEST(ItemWriter, RecordsQuoteTextsAndWriteBareNumbers) {
  // The type of each value chooses its form: a string is quoted, a 16-bit number stands bare,
  // without the leading blank that NumberText would give it.
  EXPECT_EQ(FormatRecord({std::string("!HP"), std::int16_t{25}}), "\"!HP\",25\r\n");
  EXPECT_EQ(FormatRecord({std::string("NORTH"), std::string("EAST "), std::int16_t{-7}}),
            "\"NORTH\",\"EAST \",-7\r\n");
  EXPECT_EQ(FormatRecord({std::string("")}), "\"\"\r\n");
}

// The blank stands where a minus sign would, so 10 and -3 have their digits start in the same
// column.
TEST(NumberText, BlankBeforeNonNegative) {
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(10), " 10");
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(-32768), "-32768");
}

// Makes an image of one colour: a header of four bytes, then one byte for each pixel. The width is
// stored in bits, so 16 pixels give 128. Only the low byte of each size is set here, which limits
// a block to 31 pixels across and 255 down.
ImageBuffer Block(int w, int h, std::uint8_t value) {
  ImageBuffer b(4 + w * h);
  b.bytes[0] = static_cast<std::uint8_t>(w * 8);
  b.bytes[2] = static_cast<std::uint8_t>(h);
  std::fill(b.bytes.begin() + 4, b.bytes.end(), value);
  return b;
}

TEST(RasterOps, CombineEachPixelWithTheScreen) {
  Services services;
  // With 0x5c on the screen and 0x33 in the image, Or gives 0x7f, And 0x10 and Xor 0x6f. Preset
  // stores the image inverted, 0xcc, and Pset stores it as it is; neither depends on the screen.
  const std::pair<RasterOp, std::uint8_t> cases[] = {
      {RasterOp::Or, 0x5c | 0x33}, {RasterOp::And, 0x5c & 0x33}, {RasterOp::Preset, 0xcc},
      {RasterOp::Pset, 0x33},      {RasterOp::Xor, 0x5c ^ 0x33},
  };
  for (const auto& [op, expected] : cases) {
    // The previous operation has changed these pixels, so the background is painted again for each
    // case.
    FillBox(services.screen, 0, 0, 319, 199, 0x5c);
    PutImage(services.screen, 10, 20, Block(3, 2, 0x33), op);
    // The 3 x 2 block covers x 10 to 12 and y 20 to 21. The first two checks are its opposite
    // corners, the last two the pixels just right of it and just below it.
    EXPECT_EQ(ScreenPixel(services.screen, 10, 20), expected) << static_cast<int>(op);
    EXPECT_EQ(ScreenPixel(services.screen, 12, 21), expected) << static_cast<int>(op);
    EXPECT_EQ(ScreenPixel(services.screen, 13, 21), 0x5c) << static_cast<int>(op);
    EXPECT_EQ(ScreenPixel(services.screen, 10, 22), 0x5c) << static_cast<int>(op);
  }
}

TEST(RasterOps, IdentitiesLeaveTheScreenAsItWas) {
  Services services;
  // The product wraps at 256, so neighbouring pixels differ and a shifted or misplaced restore
  // would be noticed.
  for (int i = 0; i < 64000; ++i) services.screen.pixels[i] = static_cast<std::uint8_t>(i * 7);
  const Frame before = services.screen.pixels;
  ImageBuffer picture(4 + 16 * 16);
  // Called for the header it writes: both corners count, so 100 to 115 is 16 pixels. The pixels
  // behind the header are replaced by the next loop.
  CaptureImage(services.screen, 100, 50, 115, 65, picture);
  for (int i = 4; i < 4 + 256; ++i) picture.bytes[i] = static_cast<std::uint8_t>(i * 13);
  PutImage(services.screen, 30, 40, picture, RasterOp::Xor);
  // Shows that the first Xor did change the screen; otherwise an operation that does nothing would
  // pass the check after the second.
  EXPECT_NE(services.screen.pixels, before);
  PutImage(services.screen, 30, 40, picture, RasterOp::Xor);
  EXPECT_EQ(services.screen.pixels, before);
  PutImage(services.screen, 30, 40, Block(16, 16, 0), RasterOp::Or);
  PutImage(services.screen, 30, 40, Block(16, 16, 255), RasterOp::And);
  EXPECT_EQ(services.screen.pixels, before);
}

TEST(RasterOps, ImagesMustLieOnTheScreenAndFitTheirBuffers) {
  Services services;
  // The last place where a 16 x 16 image fits: 304 + 15 is 319 and 184 + 15 is 199. One column
  // further right it throws and is not clipped.
  EXPECT_NO_THROW(PutImage(services.screen, 304, 184, Block(16, 16, 1), RasterOp::Pset));
  EXPECT_THROW(PutImage(services.screen, 305, 0, Block(16, 16, 1), RasterOp::Pset), FatalError);
  EXPECT_THROW(PutImage(services.screen, 0, -1, Block(16, 16, 1), RasterOp::Pset), FatalError);
  // The capture of 16 x 16 pixels needs 4 + 256 = 260 bytes.
  ImageBuffer small(100);
  EXPECT_THROW(CaptureImage(services.screen, 0, 0, 15, 15, small), FatalError);
  ImageBuffer lying = Block(2, 2, 1);
  lying.bytes[0] = 200;  // claims 25 x 2 pixels in a 8-byte buffer
  EXPECT_THROW(PutImage(services.screen, 0, 0, lying, RasterOp::Pset), FatalError);
}

TEST(Screen, BoxesIncludeBothCorners) {
  Services services;
  DrawBox(services.screen, 0, 144, 319, 199, 4);
  EXPECT_EQ(ScreenPixel(services.screen, 0, 144), 4);
  EXPECT_EQ(ScreenPixel(services.screen, 319, 199), 4);
  EXPECT_EQ(ScreenPixel(services.screen, 160, 199), 4);
  // DrawBox paints the outline alone, so the pixel diagonally inside its corner keeps 0.
  EXPECT_EQ(ScreenPixel(services.screen, 1, 145), 0);
  FillBox(services.screen, 3, 147, 316, 196, 9);
  EXPECT_EQ(ScreenPixel(services.screen, 3, 147), 9);
  EXPECT_EQ(ScreenPixel(services.screen, 316, 196), 9);
  EXPECT_EQ(ScreenPixel(services.screen, 317, 196), 0);
}

TEST(Screen, PrintTextPaintsWholeCellsAndMovesToTheNextRow) {
  Services services;
  OpenScreen(services.screen);
  FillBox(services.screen, 0, 0, 319, 199, 7);
  // Rows and columns count from 1 in cells of 8 x 8 pixels: row 10 starts at y 72, column 8 at x
  // 56. The two characters end at x 71, so the pixel at 72 keeps the background.
  SetTextPosition(services.screen, 10, 8);
  SetTextColour(services.screen, 31);
  PrintText(services.screen, "A ");
  // The blank's cell is painted in colour 0 too.
  for (int y = 72; y < 80; ++y) {
    for (int x = 56; x < 72; ++x)
      EXPECT_TRUE(ScreenPixel(services.screen, x, y) == 0 || ScreenPixel(services.screen, x, y) == 31);
  }
  EXPECT_EQ(ScreenPixel(services.screen, 72, 72), 7);
  EXPECT_EQ(services.screen.text.row, 11);
  EXPECT_EQ(services.screen.text.column, 1);
}

TEST(Music, NotesHaveTheirPitchAndLength) {
  MusicState state;
  // These commands give no notes, but the tempo, length and octave stay in `state` and shape the
  // next call.
  auto notes = ParseMusic(state, "T80 L8 O3 MN");
  EXPECT_TRUE(notes.empty());
  // At T80 a whole note lasts 240 / 80 = 3 seconds, so an eighth takes 0.375, of which MN leaves
  // one eighth silent. The dot makes D#16. last 1.5 times 0.1875 seconds. The 4 in C4 is a length
  // and not an octave: the note sounds at 523, in octave 3.
  notes = ParseMusic(state, "O4 C O3 G D#16. C4");
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].hz, 1047);
  EXPECT_EQ(notes[1].hz, 784);
  EXPECT_EQ(notes[2].hz, 622);
  EXPECT_EQ(notes[3].hz, 523);
  EXPECT_NEAR(notes[0].seconds + notes[0].rest, 240.0 / (80 * 8), 1e-12);
  EXPECT_NEAR(notes[0].rest, 240.0 / (80 * 8) / 8, 1e-12);
  EXPECT_NEAR(notes[2].seconds + notes[2].rest, 1.5 * 240.0 / (80 * 16), 1e-12);
  EXPECT_EQ(NoteFrequency(2, 0), 262);
  EXPECT_EQ(NoteFrequency(2, 9), 440);
  EXPECT_THROW(ParseMusic(state, "X"), FatalError);
}

TEST(Random, UniformInUnitIntervalAndReseedable) {
  Services services;
  SeedRandom(services.random, 1234.5);
  // Kept for the end of the test, where the same seed must start the same sequence, compared
  // exactly.
  const double first = RandomNumber(services.random);
  double low = 1, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const double r = RandomNumber(services.random);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  // A generator stuck in part of the interval would pass the range checks above. With 100000 draws
  // both ends should be reached, and the fixed seed makes the outcome the same in each run.
  EXPECT_LT(low, 0.001);
  EXPECT_GT(high, 0.999);
  SeedRandom(services.random, 1234.5);
  EXPECT_EQ(RandomNumber(services.random), first);
}

}  // namespace
