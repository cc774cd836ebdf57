#include "backends/sdl/sdl_speaker.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

namespace {

// More than this much waiting in the queue means the device has stopped taking samples.
constexpr double kStalledSeconds = 1.0;
// Silence this long after the last tone has played releases the device: a tune's notes and a
// menu's tones follow each other much sooner, and keep it.
constexpr double kReleaseSeconds = 2.0;

#ifndef _WIN32
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound card ALSA writes its complaints to standard error itself. The game then plays
// silently, as it should, and those lines would only bury the game's own messages.
void QuietAlsa() {
#ifndef _WIN32
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;  // not loaded by SDL either, or not the library in use
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&IgnoreAlsaMessage);
    // The library stays loaded: SDL opens the same one, and the handler must outlive its use.
#endif
}

}  // namespace

void SetSpeakerVolume(Speaker& s, int percent) {
  constexpr int kFullLoudness = 4000;
  s.loudness = static_cast<std::int16_t>(kFullLoudness * std::clamp(percent, 0, 100) / 100);
}

void PauseSpeaker(Speaker& s, bool paused) {
  if (s.device != 0) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
}

void StartSpeaker(Speaker& s) {
  QuietAlsa();
  s.available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopSpeaker(Speaker& s) {
  if (s.closing.joinable()) s.closing.join();
  if (s.device != 0) SDL_CloseAudioDevice(s.device);
  s.device = 0;
  if (s.available) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.available = false;
}

bool OpenSpeakerDevice(Speaker& s, double now) {
  if (s.device != 0) return true;
  if (!s.available) return false;
  if (s.closing.joinable()) s.closing.join();
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  // The device's thread wakes once a buffer: 2048 samples, about 46 ms, keeps a playing tune
  // at some 20 wake-ups a second.
  want.samples = 2048;
  SDL_AudioSpec have{};
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (s.device == 0) {
    // Not tried again: each try could cost as long as an opening.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.available = false;
    return false;
  }
  s.rate = have.freq;
  // One buffer, which the device takes whole, and room for the game's wake to come late.
  s.latency = static_cast<double>(have.samples) / have.freq + 0.02;
  s.queuedUntil = now;
  s.phase = 0;
  s.carry = 0;
  // It starts when the first tone is queued: a device started empty would take a buffer of its
  // own silence first, and play the tone that much late.
  return true;
}

void ReleaseSpeakerWhenSilent(Speaker& s, double now) {
  if (s.device == 0 || now < s.queuedUntil + kReleaseSeconds) return;
  if (s.closing.joinable()) s.closing.join();
  s.closing = std::thread([device = s.device] { SDL_CloseAudioDevice(device); });
  s.device = 0;
}

namespace {

void QueueWave(Speaker& s, double hz, double seconds) {
  const double exact = s.carry + seconds * s.rate;
  const auto count = static_cast<std::size_t>(exact);
  s.carry = exact - static_cast<double>(count);
  s.samples.assign(count, 0);
  const double step = hz / s.rate;
  // Tones above half the sample rate cannot be played; the speaker is silent for them.
  if (step > 0 && step < 0.5) {
    for (std::int16_t& v : s.samples) {
      v = s.phase < 0.5 ? s.loudness : static_cast<std::int16_t>(-s.loudness);
      s.phase += step;
      if (s.phase >= 1) s.phase -= 1;
    }
  } else {
    s.phase = 0;
  }
  SDL_QueueAudio(s.device, s.samples.data(), static_cast<Uint32>(s.samples.size() * sizeof(std::int16_t)));
}

}  // namespace

void QueueTone(Speaker& s, double hz, double seconds, double start, double now) {
  if (seconds <= 0 || !OpenSpeakerDevice(s, now)) return;
  if (SDL_GetQueuedAudioSize(s.device) > kStalledSeconds * s.rate * sizeof(std::int16_t)) {
    SDL_ClearQueuedAudio(s.device);
    s.queuedUntil = now;
  }
  // When the queue has run dry the device is playing its own silence, up to now.
  const double playedUntil = std::max(s.queuedUntil, now);
  const double due = start + s.latency;
  if (due > playedUntil) QueueWave(s, 0, due - playedUntil);
  QueueWave(s, hz, seconds);
  s.queuedUntil = std::max(due, playedUntil) + seconds;
  if (SDL_GetAudioDeviceStatus(s.device) == SDL_AUDIO_PAUSED) SDL_PauseAudioDevice(s.device, 0);
}
