// A tune file of the author's own: its lines read into notes, then played as the game's tune is.
#include "services/tune_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "services/services.h"

namespace {

constexpr int kFirstNote = 2 * 12;      // C2, the lowest note of the game's own music
constexpr int kLastNote = 8 * 12 + 11;  // B8, its highest
constexpr double kLongestTune = 600;    // seconds

struct Problem {
  std::string text;
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A word as a message shows it: quoted, and cut when it is long.
std::string Shown(const std::string& word) {
  return "\"" + (word.size() > 24 ? word.substr(0, 24) + "..." : word) + "\"";
}

// Digits alone, as a number; -1 for anything else (a sign, a letter, none, too many).
int WholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty() || text[0] == '-') return -1;
  return value;
}

int Setting(const std::vector<std::string>& words, int low, int high, const std::string& what) {
  const int value = words.size() == 2 ? WholeNumber(words[1]) : -1;
  const std::string form =
      words[0] + " takes one number, " + what + ", " + std::to_string(low) + " to " + std::to_string(high);
  if (value < 0) throw Problem{form};
  if (value < low || value > high) throw Problem{words[0] + " " + words[1] + " is out of range: " + form};
  return value;
}

// TONE hz ticks: ticks are digits with a fraction if the author likes ("0.5").
MusicNote Tone(const std::vector<std::string>& words) {
  const std::string form =
      "TONE takes a frequency (37 to 8000 Hz, 0 for silence) and clock ticks (up to 182)";
  if (words.size() != 3) throw Problem{form};
  const int hz = WholeNumber(words[1]);
  if (hz < 0) throw Problem{form};
  if (hz != 0 && (hz < 37 || hz > 8000))
    throw Problem{"the tone of " + words[1] + " Hz is out of range: 37 to 8000, or 0 for silence"};
  // Digits, and a point with more digits if the author likes (from_chars of a real number is
  // missing from some of the standard libraries the game is built with).
  const std::string& t = words[2];
  const std::size_t point = t.find('.');
  const std::string whole = t.substr(0, point),
                    fraction = point == std::string::npos ? "" : t.substr(point + 1);
  if (WholeNumber(whole) < 0 || (point != std::string::npos && WholeNumber(fraction) < 0) ||
      fraction.size() > 6)
    throw Problem{form};
  const double ticks =
      WholeNumber(whole) +
      (fraction.empty() ? 0.0 : WholeNumber(fraction) / std::pow(10.0, static_cast<double>(fraction.size())));
  if (!(ticks > 0 && ticks <= 182))
    throw Problem{"the tone of " + t + " ticks is out of range: more than 0, at most 182 (ten seconds)"};
  return {hz, ticks * kTickSeconds, 0};
}

// A note or a rest of the current tempo and length.
MusicNote Note(const std::string& word, int tempo, int length) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const std::string form = Shown(word) + " is no note (a note is written C4, F#5/8 or Bb3/4., a rest R/8)";
  const char letter = static_cast<char>(Upper(word.substr(0, 1))[0]);
  std::size_t i = 1;
  const bool rest = letter == 'R';
  int note = 0;
  if (!rest) {
    if (letter < 'A' || letter > 'G') throw Problem{form};
    note = kSemitone[letter - 'A'];
    if (i < word.size() && (word[i] == '#' || word[i] == 'b')) note += word[i++] == '#' ? 1 : -1;
    const std::size_t digits = word.find_first_not_of("0123456789", i);
    const int octave = WholeNumber(word.substr(i, digits - i));
    if (octave < 0) throw Problem{form};
    note += std::min(octave, 99) * 12;
    i = digits == std::string::npos ? word.size() : digits;
  }
  int n = length;
  if (i < word.size() && word[i] == '/') {
    const std::size_t digits = word.find_first_not_of("0123456789", i + 1);
    const int value = WholeNumber(word.substr(i + 1, digits - i - 1));
    if (value < 0) throw Problem{form};
    if (value < 1 || value > 64)
      throw Problem{"the length of " + Shown(word) + " is out of range: /1 (a whole note) to /64"};
    n = value;
    i = digits == std::string::npos ? word.size() : digits;
  }
  double seconds = 240.0 / (tempo * n);
  for (; i < word.size() && word[i] == '.'; ++i) seconds *= 1.5;
  if (i != word.size()) throw Problem{form};
  if (rest) return {0, seconds, 0};
  if (note < kFirstNote || note > kLastNote)
    throw Problem{"the note " + Shown(word) + " is out of range: notes run from C2 to B8"};
  // The music language's octave 0 is C2.
  constexpr double kSounding = 7.0 / 8.0;  // the music language's MN, as the game's tune plays
  return {NoteFrequency(note / 12 - 2, note % 12), seconds * kSounding, seconds * (1 - kSounding)};
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) break;
    const std::size_t end = line.find_first_of(" \t", i);
    words.push_back(line.substr(i, end - i));
    if (end == std::string::npos) break;
    i = end;
  }
  return words;
}

}  // namespace

TuneFile ParseTuneFile(const std::vector<std::uint8_t>& bytes) {
  TuneFile tune;
  int tempo = 120, length = 4;
  double total = 0;
  std::size_t at = 0;
  for (int line = 1; at < bytes.size(); ++line) {
    // A line ends at CR LF, LF or CR.
    std::string text;
    while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r')
      text += static_cast<char>(bytes[at++]);
    if (at < bytes.size() && bytes[at++] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    std::vector<std::string> words = Words(text.substr(0, text.find(';')));
    if (words.empty()) continue;
    const std::size_t before = tune.notes.size();
    try {
      // The words of the settings in any case; a note keeps its "b".
      const std::string first = Upper(words[0]);
      if (first == "TEMPO" || first == "LENGTH" || first == "TONE") words[0] = first;
      if (first == "TEMPO") {
        tempo = Setting(words, 32, 255, "the quarter notes a minute");
      } else if (first == "LENGTH") {
        length = Setting(words, 1, 64, "the length 1/n of a note that gives none");
      } else if (first == "TONE") {
        tune.notes.push_back(Tone(words));
      } else {
        for (const std::string& word : words) tune.notes.push_back(Note(word, tempo, length));
      }
      for (std::size_t i = before; i < tune.notes.size(); ++i)
        total += tune.notes[i].seconds + tune.notes[i].rest;
      if (total > kLongestTune) throw Problem{"the tune lasts longer than ten minutes"};
    } catch (const Problem& problem) {
      tune.notes.clear();
      tune.line = line;
      tune.problem = problem.text;
      return tune;
    }
  }
  return tune;
}

void PlayTuneFile(Services& services, const std::string& dosPath) {
  const TuneFile tune = ParseTuneFile(ReadWholeFile(services.files, dosPath, kTuneFileLimit));
  if (!tune.problem.empty()) Fail(dosPath + ":" + std::to_string(tune.line) + ": " + tune.problem);
  PlayNotes(services, tune.notes);
}
