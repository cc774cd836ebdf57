// The window's voice: the lines of the narration stream said as they come, each cutting off the
// one before it. Two voices: the desktop's speech service (speech-dispatcher, so a screen
// reader's user hears the voice, rate and language they chose), and a built-in one (eSpeak NG)
// whose samples the speaker's mixing device plays beside the game's square wave, so that speech
// works with no service running. Both are driven from a thread of the voice's own, which sleeps
// until a line comes: the game never waits for a voice, and an idle voice costs nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_speaker.h"
#include "platform/settings.h"

struct Voice {
  std::thread worker;
  std::mutex lock;  // guards the fields below it, shared with the worker
  std::condition_variable wake;
  std::string pending;  // the line to say next
  bool hasPending = false;
  bool stop = false;
  std::shared_ptr<SpeakerMix> mix;
  // SDL's event type that the worker pushes when built-in speech starts to sound, so that the
  // window's thread opens the audio device at once, even in a long wait.
  std::uint32_t soundEvent = 0;
};

// Starts the worker; `mix` receives the built-in voice's samples.
void StartVoice(Voice& voice, VoiceChoice choice, std::shared_ptr<SpeakerMix> mix, std::uint32_t soundEvent);
// Stops what is being said and joins the worker. Does nothing to a voice not started.
void StopVoice(Voice& voice);
bool VoiceStarted(const Voice& voice);
// Says `line` now, cutting off what is still being said; returns at once.
void SayLine(Voice& voice, const std::string& line);
// The text as a voice takes it: valid UTF-8 kept, any other byte and control character a space.
std::string SpeakableText(const std::string& line);
// A speech cue's samples at the mix's rate: a short, soft sine tone, unlike the speaker's square
// wave.
std::vector<std::int16_t> BlockedStepCue();
// Whether this program has its own voice (a build without eSpeak NG has only the service's).
bool HasBuiltInVoice();
