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

// Bytes of the wave queued and not yet played.
std::size_t QueuedBytes(Speaker& s) {
  if (!s.deviceMixes) return SDL_GetQueuedAudioSize(s.device);
  const std::lock_guard<std::mutex> hold(s.mix->lock);
  return (s.mix->wave.samples.size() - std::min(s.mix->wave.at, s.mix->wave.samples.size())) *
         sizeof(std::int16_t);
}

void ClearQueue(Speaker& s) {
  if (!s.deviceMixes) return SDL_ClearQueuedAudio(s.device);
  const std::lock_guard<std::mutex> hold(s.mix->lock);
  s.mix->wave = MixTrack{};
}

void CloseDeviceBeside(Speaker& s) {
  if (s.closing.joinable()) s.closing.join();
  s.closing = std::thread([device = s.device] { SDL_CloseAudioDevice(device); });
  s.device = 0;
}

// The next sample of a track, 0 past its end; a track whose played part has grown large drops it.
int Take(MixTrack& track) {
  if (!track.Sounding()) {
    track.samples.clear();
    track.at = 0;
    return 0;
  }
  return track.samples[track.at++];
}

void DropPlayed(MixTrack& track) {
  if (track.at < (1u << 16) || track.at < track.samples.size() / 2) return;
  track.samples.erase(track.samples.begin(), track.samples.begin() + static_cast<std::ptrdiff_t>(track.at));
  track.at = 0;
}

// The mixing device's callback: the square wave, and speech at the player's volume.
void SDLCALL Mix(void* userdata, Uint8* stream, int length) {
  auto& mix = *static_cast<SpeakerMix*>(userdata);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::lock_guard<std::mutex> hold(mix.lock);
  if (mix.voice.Sounding() || mix.cue.Sounding()) mix.spokeAt = SDL_GetTicks64();
  for (int i = 0; i < length / static_cast<int>(sizeof(std::int16_t)); ++i) {
    const int speech = (Take(mix.voice) + Take(mix.cue)) * mix.volume / 100;
    const int wave = mix.waveHeld ? 0 : Take(mix.wave);
    out[i] = static_cast<std::int16_t>(std::clamp(wave + speech, -32768, 32767));
  }
  for (MixTrack* track : {&mix.wave, &mix.voice, &mix.cue}) DropPlayed(*track);
}

}  // namespace

void SetSpeakerVolume(Speaker& s, int percent) {
  constexpr int kFullLoudness = 4000;
  s.loudness = static_cast<std::int16_t>(kFullLoudness * std::clamp(percent, 0, 100) / 100);
  const std::lock_guard<std::mutex> hold(s.mix->lock);
  s.mix->volume = std::clamp(percent, 0, 100);
}

void PauseSpeaker(Speaker& s, bool paused) {
  {
    const std::lock_guard<std::mutex> hold(s.mix->lock);
    s.mix->waveHeld = paused;
  }
  if (s.device != 0 && !s.deviceMixes) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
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
  if (s.mixing) {
    // SDL converts to the device's own rate, so the voice is made at one rate only.
    want.callback = Mix;
    want.userdata = s.mix.get();
    const std::lock_guard<std::mutex> hold(s.mix->lock);
    s.mix->wave = MixTrack{};
  }
  SDL_AudioSpec have{};
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, s.mixing ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (s.device == 0) {
    // Not tried again: each try could cost as long as an opening.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.available = false;
    return false;
  }
  s.deviceMixes = s.mixing;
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
  if (s.deviceMixes) {
    const std::lock_guard<std::mutex> hold(s.mix->lock);
    const bool spoke = s.mix->voice.Sounding() || s.mix->cue.Sounding() ||
                       SDL_GetTicks64() < s.mix->spokeAt + static_cast<Uint64>(kReleaseSeconds * 1000);
    if (spoke) return;
  }
  CloseDeviceBeside(s);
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
  if (s.deviceMixes) {
    const std::lock_guard<std::mutex> hold(s.mix->lock);
    s.mix->wave.samples.insert(s.mix->wave.samples.end(), s.samples.begin(), s.samples.end());
    return;
  }
  SDL_QueueAudio(s.device, s.samples.data(), static_cast<Uint32>(s.samples.size() * sizeof(std::int16_t)));
}

}  // namespace

void QueueTone(Speaker& s, double hz, double seconds, double start, double now) {
  if (seconds <= 0 || s.silentTones || !OpenSpeakerDevice(s, now)) return;
  if (QueuedBytes(s) > kStalledSeconds * s.rate * sizeof(std::int16_t)) {
    ClearQueue(s);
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

void SetSpeakerMixing(Speaker& s, bool mixing) {
  s.mixing = mixing;
  if (s.device != 0 && s.deviceMixes != mixing) {
    // The game's clock goes on; the next tone opens the device of the new kind.
    CloseDeviceBeside(s);
    s.queuedUntil = 0;
  }
}

void SoundSpeech(Speaker& s, double now) {
  if (!s.mixing || !OpenSpeakerDevice(s, now)) return;
  {
    const std::lock_guard<std::mutex> hold(s.mix->lock);
    s.mix->spokeAt = SDL_GetTicks64();
  }
  if (SDL_GetAudioDeviceStatus(s.device) == SDL_AUDIO_PAUSED) SDL_PauseAudioDevice(s.device, 0);
}
