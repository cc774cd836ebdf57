// A tune of the author's own: a text file of notes as the speaker plays them, one tune to a file,
// played in the foreground as the game's tune is (PlayNotes, sound.h).
//
// The file is lines of words parted by blanks or tabs; a ";" begins a note to the line's end.
//   TEMPO n     quarter notes a minute from here on, 32 to 255 (120 until the first)
//   LENGTH n    the length of a note that gives none: 1/n of a whole note, 1 to 64 (4 at first)
//   TONE hz t   one tone of hz (37 to 8000, 0 for silence) for t clock ticks (up to 182, a
//               fraction allowed), sounded whole
//   any other line: notes and rests. A note is its letter A to G, a "#" (sharp) or "b" (flat)
//   if it has one, its octave (C4 is middle C, A4 is 440 Hz; C2 to B8) and "/n" for a length
//   of its own, each "." after it making it half as long again: C4, F#5/8, Bb3/4. A rest is R
//   with its length: R/8. A note sounds for 7/8 of its length and is silent for the rest.
// A tune lasts ten minutes at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/files.h"
#include "services/sound.h"

inline constexpr SizeLimit kTuneFileLimit{64u << 10, "tune file"};

// What a tune file holds: its notes, or the first line it cannot be played by and why.
struct TuneFile {
  std::vector<MusicNote> notes;
  int line = 0;         // from 1; 0 when the file is sound
  std::string problem;  // "" when the file is sound
};
TuneFile ParseTuneFile(const std::vector<std::uint8_t>& bytes);

// Reads the tune file (bounded, by the game's path rules) and plays it. A file that cannot be
// read or played is a failure naming it, and its line.
void PlayTuneFile(Services& services, const std::string& dosPath);
