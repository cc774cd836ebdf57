// The speaker: the music texts of the PC's music macro language (the subset the tune uses) and
// single tones.
#include "services/sound.h"

#include <cctype>
#include <cmath>

#include "services/services.h"

namespace {

int ReadNumber(const std::string& text, std::size_t& i, int fallback) {
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return fallback;
  int value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000) {
    value = value * 10 + (text[i++] - '0');
  }
  return value;
}

int CheckedSetting(int value, int low, int high, char command, const std::string& text) {
  if (value < low || value > high) {
    Fail("music: " + std::string(1, command) + std::to_string(value) + " out of range in \"" + text + "\"");
  }
  return value;
}

}  // namespace

int NoteFrequency(int octave, int semitone) {
  // Octave 2 runs from middle C up to the B above the A of 440 Hz.
  return static_cast<int>(std::lround(440.0 * std::pow(2.0, (octave - 2) + (semitone - 9) / 12.0)));
}

std::vector<MusicNote> ParseMusic(MusicState& state, const std::string& text) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::vector<MusicNote> notes;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    if (c == ' ') continue;
    if (c == 'T') {
      state.tempo = CheckedSetting(ReadNumber(text, i, -1), 32, 255, c, text);
    } else if (c == 'L') {
      state.length = CheckedSetting(ReadNumber(text, i, -1), 1, 64, c, text);
    } else if (c == 'O') {
      state.octave = CheckedSetting(ReadNumber(text, i, -1), 0, 6, c, text);
    } else if (c == 'M' && i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == 'N') {
      ++i;
      state.articulation = 7.0 / 8.0;
    } else if (c >= 'A' && c <= 'G') {
      int semitone = kSemitone[c - 'A'];
      if (i < text.size() && (text[i] == '#' || text[i] == '+')) {
        ++semitone;
        ++i;
      }
      const int n = CheckedSetting(ReadNumber(text, i, state.length), 1, 64, c, text);
      double seconds = 240.0 / (state.tempo * n);
      for (; i < text.size() && text[i] == '.'; ++i) seconds *= 1.5;
      const int octave = state.octave + semitone / 12;
      notes.push_back({NoteFrequency(octave, semitone % 12), seconds * state.articulation,
                       seconds * (1 - state.articulation)});
    } else {
      Fail("music: unknown command '" + std::string(1, c) + "' in \"" + text + "\"");
    }
  }
  return notes;
}

namespace {

// A sound that lasts passes time as a wait does: a loop that sounds between its polls is paced
// by its sounds. One of no length tells no more than a look at the clock.
void Sound(Services& services, double hz, double seconds) {
  services.host->Sound(hz, seconds, services.keys);
  (seconds > 0 ? services.sincePoll.slept : services.sincePoll.clockRead) = true;
  WaitEnded(services);
}

}  // namespace

void PlayMusic(Services& services, const std::string& text) {
  PlayNotes(services, ParseMusic(services.music, text));
}

void PlayNotes(Services& services, const std::vector<MusicNote>& notes) {
  for (const MusicNote& note : notes) {
    ShowScreen(services);
    Sound(services, note.hz, note.seconds);
    if (note.rest > 0) Sound(services, 0, note.rest);
    TakeKeysForSkip(services);
  }
}

void PlayTone(Services& services, double hz, double ticks) {
  ShowScreen(services);
  Sound(services, hz, ticks * kTickSeconds);
}
