// The PC speaker: a square wave queued on an SDL audio device. The device is open only while
// tones play and for a little while after: an open device's thread wakes every buffer even when
// nothing plays, so in silence it is released, and opened again when the next tone is due.
// With speech on, the device mixes: its callback adds the built-in voice and the speech cues to
// the same square wave, which it takes from a queue of its own instead of SDL's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Samples the mixing device plays from a cursor on; the played part is dropped as it grows.
struct MixTrack {
  std::vector<std::int16_t> samples;
  std::size_t at = 0;
  bool Sounding() const { return at < samples.size(); }
};

// What the mixing device's callback reads, shared with the voice's thread (sdl_voice.h).
struct SpeakerMix {
  static constexpr int kRate = 44100;  // the mixing device plays at this rate, converted by SDL
  std::mutex lock;
  MixTrack wave;   // the speaker's square wave
  MixTrack voice;  // the built-in voice's line
  MixTrack cue;    // a speech cue's tone
  int volume = 100;
  bool waveHeld = false;  // the game is held: its wave waits where it is, speech goes on
  // The line being spoken: a new line cuts off the samples of the one before it.
  std::uint64_t line = 0;
  Uint64 spokeAt = 0;  // SDL_GetTicks64 when speech last played (or was about to)
};

struct Speaker {
  bool available = false;        // the audio subsystem runs: a device can be opened
  SDL_AudioDeviceID device = 0;  // 0: closed (silence, or no device: the game plays silently)
  int rate = 44100;
  double phase = 0;  // of the wave, in periods, kept across tones so repeated notes join cleanly
  double carry = 0;  // the part of a sample that the last tone's length left over
  // The output runs this far behind the game's clock, so that the next tone is always queued
  // before the device takes the first of its samples.
  double latency = 0;
  // On the game's clock, when the device will have played everything queued so far.
  double queuedUntil = 0;
  std::vector<std::int16_t> samples;
  std::int16_t loudness = 4000;  // the wave's height at full volume
  // Closing a device waits for its thread to finish a buffer, so it is done beside the game.
  std::thread closing;
  // Speech on: the next device opened mixes (mixing), the open one does (deviceMixes); the
  // game's tones are left out when the player muted them (speech alone still sounds).
  bool mixing = false;
  bool deviceMixes = false;
  bool silentTones = false;
  std::shared_ptr<SpeakerMix> mix = std::make_shared<SpeakerMix>();
};

// The player's volume, 0 to 100 of the full loudness.
void SetSpeakerVolume(Speaker& speaker, int percent);
// Starts the audio subsystem; leaves `available` false when there is none. Opens no device.
void StartSpeaker(Speaker& speaker);
void StopSpeaker(Speaker& speaker);
// Opens the default device, paused until a tone is queued (the first tone after a silence starts
// that much later); false when it cannot be opened, and then the speaker stays silent.
bool OpenSpeakerDevice(Speaker& speaker, double now);
// Queues `seconds` of a square wave of `hz` (0: silence) that the game starts at `start` on its
// clock (`now` or earlier), opening the device when it is closed; silence fills any pause since
// the last tone.
void QueueTone(Speaker& speaker, double hz, double seconds, double start, double now);
// Stops the device's playing where it is, and lets it go on again: the speaker of a held game.
// A mixing device holds only the wave: speech (the port's menu read out) goes on.
void PauseSpeaker(Speaker& speaker, bool paused);
// Releases the device once it has played everything and some seconds of silence have followed.
void ReleaseSpeakerWhenSilent(Speaker& speaker, double now);
// Speech on or off: the device opened from now on mixes or not; an open device of the other
// kind is closed at once (what it had still to play is cut off).
void SetSpeakerMixing(Speaker& speaker, bool mixing);
// Opens the mixing device and lets it play, for speech that is to sound now.
void SoundSpeech(Speaker& speaker, double now);
