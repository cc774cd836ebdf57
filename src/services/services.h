// The platform services every other subsystem draws on: the 320 x 200 indexed screen with its
// text cells, image blocks and image files, text data files read as items and written as
// records, the keyboard's type-ahead buffer, the tick clock, the speaker, random numbers, number
// texts, DOS paths, and the one way the game fails (Fail). Only this layer talks to the Host.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "host/host.h"

struct Game;

// ---------------------------------------------------------------------------------------------
// Failure. Every failure of the services is final: it ends the program with exit status 1 and
// one line naming the failure and the file or value.

struct FatalError {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message);

// 16-bit arithmetic: a result outside -32768..32767 is a failure naming `what`.
std::int16_t Checked16(long long value, const std::string& what);

// ---------------------------------------------------------------------------------------------
// Screen.

struct TextState {
  int row = 1;     // 1-25
  int column = 1;  // 1-40
  std::uint8_t colour = 15;
};

enum class RasterOp : int { Or = 0, And = 1, Preset = 2, Pset = 3, Xor = 4 };

// A fixed-size image buffer holding one ImageBlock at its start: width in bits (pixels x 8) and
// height as little-endian words, then the pixels row by row. Its size is a limit on the data.
struct ImageBuffer {
  std::vector<std::uint8_t> bytes;
  std::string source;  // "FILE: " of the image file last loaded into it, for messages

  ImageBuffer() = default;
  explicit ImageBuffer(std::size_t capacityBytes) : bytes(capacityBytes, 0) {}
  std::size_t Capacity() const { return bytes.size(); }
  int Width() const;   // pixels
  int Height() const;  // pixels
};

void OpenScreen(Game& game);
void ClearScreen(Game& game);
void SetTextPosition(Game& game, int row, int column);
void SetTextColour(Game& game, int colour);
void PrintText(Game& game, const std::string& text);
void DrawLine(Game& game, int x1, int y1, int x2, int y2, int colour);
void DrawBox(Game& game, int x1, int y1, int x2, int y2, int colour);
void FillBox(Game& game, int x1, int y1, int x2, int y2, int colour);
void CaptureImage(Game& game, int x1, int y1, int x2, int y2, ImageBuffer& buffer);
void PutImage(Game& game, int x, int y, const ImageBuffer& buffer, RasterOp op);
// Reads the ImageFile at the DOS path and copies its L data bytes to the start of the buffer.
void LoadImageFile(Game& game, const std::string& dosPath, ImageBuffer& buffer);
// The bytes of an ImageFile of w x h pixels (tag, segment, offset, length, then the ImageBlock),
// as the tools that make the game's images write it.
std::string ImageFileBytes(int width, int height, const std::vector<std::uint8_t>& pixels);
std::uint8_t ScreenPixel(const Game& game, int x, int y);

// The project's own 8 x 8 character set for the text cells: 8 rows, bit 7 the leftmost pixel.
const std::array<std::uint8_t, 8>& TextGlyph(std::uint8_t code);

// ---------------------------------------------------------------------------------------------
// Files. DOS paths ("DATA\SAVE.DAT") are relative to the game directory; backslashes become the
// host's separator and each part is matched case-insensitively when the exact name is absent.

std::filesystem::path ResolvePath(const Game& game, const std::string& dosPath);
bool FileExists(const Game& game, const std::string& dosPath);
// The whole file; a file that cannot be opened is a failure naming it.
std::vector<std::uint8_t> ReadWholeFile(const Game& game, const std::string& dosPath);
// Length in bytes; a missing file is a failure.
std::uintmax_t FileLength(const Game& game, const std::string& dosPath);

// An open text data file, read item by item from its start.
struct TextFile {
  std::string path;  // as the data named it, for messages
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
};

// Opens a text data file for reading items; counts against the open-file limit until closed.
struct OpenTextFile {
  OpenTextFile(Game& game, const std::string& dosPath);
  ~OpenTextFile();
  OpenTextFile(const OpenTextFile&) = delete;
  OpenTextFile& operator=(const OpenTextFile&) = delete;
  TextFile file;
  Game& game;
};

// ItemReader: see the rules of the item format in items.cpp.
std::string ReadItem(TextFile& file);
std::int16_t ReadInteger(TextFile& file);
std::string ReadFixedItem(TextFile& file, int width);
// True when the next item is a heading ("!..."), quoted or not; reads nothing.
bool NextItemIsHeading(const TextFile& file);
// Numeric value of an item's text: sign, digits, fraction, exponent, &H, &O; 0 without a number.
double ItemNumberValue(const std::string& text);
// Rounds halves to even; outside 16 bits is a failure naming the file.
std::int16_t RoundToInt16(double value, const std::string& where);

// ItemWriter.
using RecordItem = std::variant<std::string, std::int16_t>;
std::string FormatRecord(const std::vector<RecordItem>& items);

// Writes `bytes` to the DOS path so that an existing file is replaced only once the new one is
// complete and flushed. Returns false (and leaves any old file as it was) when it cannot.
bool ReplaceFile(Game& game, const std::string& dosPath, const std::string& bytes);

// ---------------------------------------------------------------------------------------------
// Keyboard. keyText: "" for no key, one character for an ordinary key (13 Enter, 27 Esc, " "),
// two characters, code 0 and the scan code, for an extended key (72 up, 75 left, 77 right, 80 down).

std::string PollKey(Game& game);
void FlushKeyboard(Game& game);
std::string ExtendedKey(int scanCode);
extern const std::string kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyEnter, kKeyEsc, kKeySpace;

// ---------------------------------------------------------------------------------------------
// Clock: seconds since midnight, in steps of one PC tick (65536 / 1193180 s).

constexpr double kTickSeconds = 65536.0 / 1193180.0;
double ReadClock(Game& game);
// Waits until ReadClock would return a value other than `clock` (the next tick).
void WaitForClockChange(Game& game, double clock);
// Waits until the whole second of the clock passes `second`.
void WaitForSecondChange(Game& game, double second);

// ---------------------------------------------------------------------------------------------
// Speaker.

struct MusicState {
  int tempo = 120;   // quarter notes per minute
  int length = 4;    // default note length 1/n
  int octave = 4;
  double articulation = 7.0 / 8.0;  // MN
};

struct MusicNote {
  int hz;          // 0 for a pause
  double seconds;  // sounding part
  double rest;     // silent part after it
};

// Parses a music text, updating the persistent settings; an unknown command is a failure.
std::vector<MusicNote> ParseMusic(MusicState& state, const std::string& text);
int NoteFrequency(int octave, int semitone);  // semitone 0 = C
void PlayMusic(Game& game, const std::string& text);
void PlayTone(Game& game, double hz, double ticks);

// ---------------------------------------------------------------------------------------------
// Random numbers and number texts.

struct RandomState {
  std::uint64_t state = 0x853c49e6748fea9bULL;
};

double RandomNumber(Game& game);  // uniform in [0, 1), 53 bits
void SeedRandom(Game& game, double seed);
std::string NumberText(std::int16_t value);
// A JSON string holding each byte as the character of that code; controls and bytes above 127
// as \u00XX.
std::string JsonString(const std::string& bytes);

// ---------------------------------------------------------------------------------------------
// Everything the services keep for the run.

struct Services {
  Host* host = nullptr;
  std::filesystem::path gameDir = ".";
  Frame screen{};
  bool screenChanged = true;
  TextState text;
  KeyBuffer keys;
  MusicState music;
  RandomState random;
  int openFiles = 0;
};

// Hands the current frame to the host when it has changed (before every wait).
void ShowScreen(Game& game);
