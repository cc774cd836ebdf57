/*
 * Drawn texts and menu entries lose their surplus blanks and are joined into one gathered string,
 * which goes to the host as a single line when the frame is shown or a cue sounds. A menu place
 * can only be added while its entry is still gathered, so TellPlace has to run before the next
 * SayGathered. The line said last is kept as the answer when no scene is set.
 */
#include "services/speech.h"

#include <utility>

#include "services/services.h"

namespace {

// A text as it is spoken: the game's letters are upper case; blanks run together, so that the
// columns a text is set in do not reach the voice.
std::string Spoken(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Without the cast, letters above 127 would count as control codes where char is signed.
    const bool blank = c == ' ' || static_cast<unsigned char>(c) < 32;
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Gather(SpeechStream& speech, const std::string& piece) {
  if (piece.empty()) return;
  const std::size_t needed = piece.size() + (speech.gathered.empty() ? 0 : 1);
  // A piece that does not fit is dropped whole, but a shorter one may still follow: at 3990
  // letters, 12 more are refused and 5 taken.
  if (speech.gathered.size() + needed > kSpokenLineLimit) return;
  if (!speech.gathered.empty()) speech.gathered += ' ';
  speech.gathered += piece;
}

std::string Place(int number, int count) { return std::to_string(number) + " of " + std::to_string(count); }

}  // namespace

void TellText(Services& services, const std::string& text) { Gather(services.speech, Spoken(text)); }

std::string SpokenEntry(const std::string& entry, int number, int count) {
  const std::string spoken = Spoken(entry);
  return spoken.empty() ? Place(number, count) : spoken + ", " + Place(number, count);
}

void TellEntry(Services& services, const std::string& entry, int number, int count) {
  Gather(services.speech, SpokenEntry(entry, number, count));
}

void TellPlace(Services& services, int number, int count) {
  std::string& gathered = services.speech.gathered;
  const std::string place = ", " + Place(number, count);
  if (gathered.empty() || gathered.size() + place.size() > kSpokenLineLimit) return;
  gathered += place;
}

void SayGathered(Services& services) {
  SpeechStream& speech = services.speech;
  if (speech.gathered.empty()) return;
  // Emptied even without a host, so old texts do not use up the limit.
  speech.lastLine = std::exchange(speech.gathered, {});
  if (services.host) services.host->Speak(speech.lastLine);
}

void TellCue(Services& services, SpeechCue cue) {
  SayGathered(services);
  if (services.host) services.host->Cue(cue);
}

std::string DescribeScene(Services& services) {
  return services.speech.scene ? services.speech.scene() : services.speech.lastLine;
}

// Nested scenes must end in reverse order, as each restores the one it found.
SceneWhileAlive::SceneWhileAlive(Services& services, std::function<std::string()> scene)
    : services_(services), before_(std::exchange(services.speech.scene, std::move(scene))) {}

SceneWhileAlive::~SceneWhileAlive() { services_.speech.scene = std::move(before_); }
