// The PC speaker: a square wave queued on an SDL audio device.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct Speaker {
  SDL_AudioDeviceID device = 0;  // 0: no device, the game plays silently
  int rate = 44100;
  double phase = 0;  // of the wave, in periods, kept across tones so repeated notes join cleanly
  double carry = 0;  // the part of a sample that the last tone's length left over
  // The output runs this far behind the game's clock, so that the next tone is always queued
  // before the device has taken the last sample of the one before: two of its buffers.
  double latency = 0;
  // On the game's clock, when the device will have played everything queued so far.
  double queuedUntil = 0;
  std::vector<std::int16_t> samples;
  std::int16_t loudness = 4000;  // the wave's height at full volume
};

// The player's volume, 0 to 100 of the full loudness.
void SetSpeakerVolume(Speaker& speaker, int percent);
// Opens the default audio device; leaves `device` 0 when there is none.
void OpenSpeaker(Speaker& speaker);
void CloseSpeaker(Speaker& speaker);
// Queues `seconds` of a square wave of `hz` (0: silence) that the game starts at `start` on its
// clock (`now` or earlier); silence fills any pause since the last tone.
void QueueTone(Speaker& speaker, double hz, double seconds, double start, double now);
