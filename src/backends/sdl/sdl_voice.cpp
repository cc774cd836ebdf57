#include "backends/sdl/sdl_voice.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>

#ifdef ZODO_ESPEAK
#include <espeak-ng/speak_lib.h>
#endif
#ifdef ZODO_SPEECHD
#include <libspeechd.h>
#endif

namespace {

// The built-in voice's chunks: short, so that a line cut off stops soon.
constexpr int kChunkMs = 40;

// A line being said by the built-in voice, as its callback sees it.
struct Saying {
  SpeakerMix* mix;
  std::uint64_t line;  // the mix's line this is: another one there cuts it off
  std::uint32_t soundEvent;
  double step;        // the voice's samples a sample of the mix
  double at = -1;     // where the next sample of the mix falls, from the chunk's first sample
  double last = 0;    // the sample before the chunk
  bool told = false;  // the window has been asked to sound it
};

// Appends a chunk of the voice's samples, made to the mix's rate; false when the line was cut off.
[[maybe_unused]] bool Append(Saying& saying, const short* wav, int count) {
  const auto sample = [&](int i) { return i < 0 ? saying.last : static_cast<double>(wav[i]); };
  std::vector<std::int16_t> made;
  for (; saying.at < count - 1; saying.at += saying.step) {
    const int i = static_cast<int>(std::floor(saying.at));
    const double part = saying.at - i;
    made.push_back(static_cast<std::int16_t>(std::lround(sample(i) * (1 - part) + sample(i + 1) * part)));
  }
  if (count > 0) {
    saying.at -= count;
    saying.last = wav[count - 1];
  }
  {
    const std::lock_guard<std::mutex> hold(saying.mix->lock);
    if (saying.mix->line != saying.line) return false;
    saying.mix->voice.samples.insert(saying.mix->voice.samples.end(), made.begin(), made.end());
  }
  if (!made.empty() && !std::exchange(saying.told, true)) {
    SDL_Event event{};
    event.type = saying.soundEvent;
    SDL_PushEvent(&event);
  }
  return true;
}

#ifdef ZODO_ESPEAK
int OnSamples(short* wav, int count, espeak_EVENT* events) {
  auto& saying = *static_cast<Saying*>(events->user_data);
  if (!wav) return 0;  // the line is done
  return Append(saying, wav, count) ? 0 : 1;
}
#endif

// The voices the worker can use: the service's connection, or the built-in voice's rate (0: it
// could not start).
struct Engines {
#ifdef ZODO_SPEECHD
  SPDConnection* service = nullptr;
#endif
  int builtInRate = 0;
  bool HasService() const {
#ifdef ZODO_SPEECHD
    return service != nullptr;
#else
    return false;
#endif
  }
};

// A build without either library still has these, saying so; hence [[maybe_unused]].
void OpenService([[maybe_unused]] Engines& engines, bool warn) {
#ifdef ZODO_SPEECHD
  char* error = nullptr;
  // Started when the desktop has it but it is not running yet, as every client of it does.
  engines.service = spd_open2("zododuri", "game", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!engines.service && warn) {
    std::fprintf(stderr, "zododuri: the speech service does not answer (%s); the built-in voice speaks\n",
                 error ? error : "no reason given");
  }
  std::free(error);
#else
  if (warn) std::fprintf(stderr, "zododuri: this program was built without the speech service\n");
#endif
}

#ifdef ZODO_ESPEAK
// eSpeak NG is one synthesiser for the whole process. It is started once and never ended: this
// version's espeak_Terminate can wait for ever on its own idle thread, which costs nothing.
int BuiltInRate() {
  static const int rate = [] {
    const int made =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kChunkMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (made <= 0 || espeak_SetVoiceByName("en") != EE_OK) return 0;
    espeak_SetSynthCallback(OnSamples);
    return made;
  }();
  return rate;
}
// One window's voice speaks at a time (tests open several windows in one process).
std::mutex builtInVoice;
#endif

void StartBuiltIn([[maybe_unused]] Engines& engines) {
#ifdef ZODO_ESPEAK
  engines.builtInRate = BuiltInRate();
  if (engines.builtInRate == 0) {
    std::fprintf(stderr, "zododuri: the built-in voice cannot start (no eSpeak NG data); speech is silent\n");
  }
#else
  std::fprintf(stderr, "zododuri: this program was built without its own voice; speech is silent\n");
#endif
}

void Close([[maybe_unused]] Engines& engines) {
#ifdef ZODO_SPEECHD
  if (engines.service) spd_close(engines.service);
#endif
}

void Say([[maybe_unused]] Engines& engines, [[maybe_unused]] Voice& voice,
         [[maybe_unused]] const std::string& text, [[maybe_unused]] std::uint64_t line) {
#ifdef ZODO_SPEECHD
  if (engines.service) {
    spd_cancel(engines.service);
    if (!text.empty()) spd_say(engines.service, SPD_TEXT, text.c_str());
    return;
  }
#endif
#ifdef ZODO_ESPEAK
  if (engines.builtInRate > 0 && !text.empty()) {
    Saying saying{voice.mix.get(), line, voice.soundEvent,
                  static_cast<double>(engines.builtInRate) / SpeakerMix::kRate};
    const std::lock_guard<std::mutex> alone(builtInVoice);
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &saying);
  }
#endif
}

void Work(Voice& voice, VoiceChoice choice) {
  Engines engines;
  if (choice != VoiceChoice::BuiltIn) OpenService(engines, choice == VoiceChoice::Service);
  if (!engines.HasService()) StartBuiltIn(engines);
  std::unique_lock<std::mutex> held(voice.lock);
  for (;;) {
    voice.wake.wait(held, [&] { return voice.stop || voice.hasPending; });
    if (voice.stop) break;
    const std::string text = SpeakableText(std::exchange(voice.pending, ""));
    voice.hasPending = false;
    std::uint64_t line = 0;
    {
      const std::lock_guard<std::mutex> hold(voice.mix->lock);
      line = voice.mix->line;
    }
    held.unlock();
    Say(engines, voice, text, line);
    held.lock();
  }
  held.unlock();
  Close(engines);
}

// Cuts off the built-in voice's line: its samples go, and its synthesis stops at its next chunk.
void CutOff(SpeakerMix& mix) {
  const std::lock_guard<std::mutex> hold(mix.lock);
  ++mix.line;
  mix.voice = MixTrack{};
}

}  // namespace

void StartVoice(Voice& voice, VoiceChoice choice, std::shared_ptr<SpeakerMix> mix, std::uint32_t soundEvent) {
  if (voice.worker.joinable()) return;
  voice.mix = std::move(mix);
  voice.soundEvent = soundEvent;
  voice.stop = voice.hasPending = false;
  voice.worker = std::thread([&voice, choice] { Work(voice, choice); });
}

void StopVoice(Voice& voice) {
  if (!voice.worker.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(voice.lock);
    voice.stop = true;
    CutOff(*voice.mix);
  }
  voice.wake.notify_one();
  voice.worker.join();
}

bool VoiceStarted(const Voice& voice) { return voice.worker.joinable(); }

void SayLine(Voice& voice, const std::string& line) {
  if (!voice.worker.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(voice.lock);
    voice.pending = line;
    voice.hasPending = true;
    CutOff(*voice.mix);
  }
  voice.wake.notify_one();
}

std::string SpeakableText(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // The length of the UTF-8 sequence this byte starts, 0 when it starts none.
    const std::size_t length = byte < 0x80         ? 1
                               : (byte >> 5) == 6  ? 2
                               : (byte >> 4) == 14 ? 3
                               : (byte >> 3) == 30 ? 4
                                                   : 0;
    bool valid = length > 0 && i + length <= line.size();
    for (std::size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(line[i + k]) >> 6) == 2;
    if (!valid || byte < 0x20 || byte == 0x7f) {
      text += ' ';
      ++i;
    } else {
      text.append(line, i, length);
      i += length;
    }
  }
  return text;
}

std::vector<std::int16_t> BlockedStepCue() {
  constexpr double kSeconds = 0.08, kHz = 330, kHeight = 2500;
  const int count = static_cast<int>(kSeconds * SpeakerMix::kRate);
  std::vector<std::int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    // Rising and falling smoothly, so that it starts and ends without a click.
    const double envelope = std::sin(std::numbers::pi * i / count);
    const double wave = std::sin(2 * std::numbers::pi * kHz * i / SpeakerMix::kRate);
    samples[i] = static_cast<std::int16_t>(std::lround(kHeight * envelope * envelope * wave));
  }
  return samples;
}

bool HasBuiltInVoice() {
#ifdef ZODO_ESPEAK
  return true;
#else
  return false;
#endif
}
