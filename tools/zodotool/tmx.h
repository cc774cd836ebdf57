// Maps in Tiled: a map file as a folder of Tiled files (map2tmx) and back (tmx2map).
//
// The folder holds tiles.tsx, a tileset that is a collection of images (one PNG per entry of the
// tile list, in list order, with the properties "code" and "path"), one TMX map per section
// (20 x 12 cells of 16 x 16, one tile layer in CSV, one object layer of people as points), and
// a world file named after the map file, which keeps the sections' order. Both directions go through
// MapFileModel, whose canonical text is the one layout tmx2map writes; a file already in that layout comes
// back byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "world/world.h"

// Notes are whole lines of the map file joined with "\n" (no CR): an absent note is no line, an
// empty one a single empty line.
using Note = std::optional<std::string>;

struct TileEntry {
  std::int16_t code = 0;
  std::string path;  // DOS path of the tile's image file
};

// A record of the people's block: a person's ("!NPSCRIPT, column, row"), or a story game's step
// script ("!STEPSCRIPT, column, row") or entry script ("!ENTRYSCRIPT", no cell). In Tiled each
// is a point of the people's layer, a step script of the type "step" and an entry script of
// the type "entry" (its place there means nothing).
enum class RecordKind { Person, Step, Entry };
constexpr const char* kRecordTypes[3] = {"", "step", "entry"};

struct PersonRecord {
  RecordKind kind = RecordKind::Person;
  std::int16_t x = 0, y = 0;
  Note note;    // the lines above its record line
  Note script;  // the lines between the record line and "!ENDSCRIPT", verbatim
};

constexpr const char* kEdgeNames[4] = {"north", "east", "south", "west"};

struct MapSection {
  std::string name;  // the heading without its "!"
  std::array<std::int16_t, kMapColumns * kMapRows> grid{};
  Note noteAbove;  // the lines above the heading; absent means one empty line
  Note note;       // the lines between the grid and "!FIGHTING"
  std::optional<std::int16_t> fighting;
  std::array<std::optional<std::string>, 4> edges;  // "!NORTH" ... "!WEST"
  std::optional<std::vector<std::string>> enemies;  // "!ENEMIES": the files, counted on writing
  std::vector<PersonRecord> people;
  Note noteEnd;  // the lines between the last record and "#NPC"
};

struct MapFileModel {
  Note notes;  // the lines before "!TILESET"
  std::vector<TileEntry> tiles;
  std::vector<MapSection> maps;
  Note notesAtEnd;  // the lines after the last map's "#NPC"
};

// Reads a map file's bytes into the model. On failure returns false and sets `error` to a
// one-line message that names the line and says what to change.
bool ParseMapFile(const std::string& bytes, MapFileModel& model, std::string& error);

// The map file in the canonical layout: CR LF line ends, "code,path" tile lines, each grid row
// as 20 codes of width 3 joined by blanks, then the note, "!FIGHTING", the edges north to west,
// "!ENEMIES", and the people's block.
std::string WriteMapFile(const MapFileModel& model);

// What the game reads from the map file, as text lines, with the engine's own reads of a map
// file (world.h): the tile path of every code in a grid (DrawMap), and for each map its 240 codes
// and fighting value (LoadMap), each edge's neighbour (LeaveMap), the encounter's enemy files,
// and the items of its people's block as the person-script runner scans them. Two files with the
// same reading are the same to the game.
std::string GameReading(const std::string& bytes, const MapFileModel& model);

// The index of the first entry of `code` in the tile list, or -1.
int FirstTileIndex(const MapFileModel& model, std::int16_t code);

// The characters of a map file's text as they go into Tiled's UTF-8 files: each byte is the
// character of that code (so 128-255 become two bytes), and back. FromUtf8 fails on characters
// above 255 and on damaged UTF-8.
std::string ToUtf8(const std::string& bytes);
bool FromUtf8(const std::string& text, std::string& bytes);

// --- Tiled's writing habits (tmx_xml.cpp) ------------------------------------------------------

// Escaping as Tiled's XML writer does it: in attributes < > & " and tab, LF and CR as character
// references; in element text the same but with tab and line ends as they are.
std::string XmlAttribute(const std::string& text);
std::string XmlText(const std::string& text);

// A property list as Tiled writes it, sorted by name: a string holding a line end goes into the
// element's text, any other into its value attribute.
struct Property {
  std::string type;  // "" for a string, "int"
  std::string value;
};
using Properties = std::map<std::string, Property>;
std::string PropertiesXml(const Properties& properties, int indent);

// --- the folder ---------------------------------------------------------------------------------

constexpr const char* kTilesetFile = "tiles.tsx";
constexpr const char* kTiledVersion = "version=\"1.8\" tiledversion=\"1.8.2\"";
constexpr int kTilePixels = 16;
