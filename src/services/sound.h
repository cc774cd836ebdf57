// The speaker: music texts in the PC's music macro language (the subset the game uses) and
// single tones, played in the foreground.
#pragma once

#include <string>
#include <vector>

struct Services;

struct MusicState {
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // default note length 1/n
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
void PlayMusic(Services& services, const std::string& text);
// Plays the notes in the foreground as a music text is played: the frame shown before each, the
// keys that come meanwhile left waiting (or taken as keyboard.h's TakeKeysForSkip says).
void PlayNotes(Services& services, const std::vector<MusicNote>& notes);
void PlayTone(Services& services, double hz, double ticks);
