// The platform services every other subsystem draws on, gathered: the screen (screen.h), image
// files (image_file.h), files and DOS paths (files.h), the item reader and writer (items.h), the
// keyboard (keyboard.h), the clock (clock.h), the speaker (sound.h), random numbers (random.h),
// number texts (texts.h), the narration stream (speech.h), and the one way the game fails
// (failure.h). Only this layer talks to the Host and to the run's input source.
#pragma once

#include "host/host.h"
#include "host/input_source.h"
#include "services/clock.h"
#include "services/failure.h"
#include "services/files.h"
#include "services/image_file.h"
#include "services/items.h"
#include "services/keyboard.h"
#include "services/random.h"
#include "services/screen.h"
#include "services/sound.h"
#include "services/speech.h"
#include "services/texts.h"
#include "services/trace.h"

// Everything the services keep for the run.
struct Services {
  Host* host = nullptr;
  InputSource* input = nullptr;  // none: the keys come with the host's events
  Files files;
  Screen screen;
  KeyBuffer keys;
  SincePoll sincePoll;
  MusicState music;
  RandomState random;
  SpeechStream speech;
  bool trace = false;  // zododuri --trace
  // While a game that asks for it plays its introduction: Escape ends it (keyboard.h).
  bool escapeSkips = false;
};

// Hands the current frame to the host when it has changed (before every wait).
void ShowScreen(Services& services);
// A host call that can end the run has returned: tells the input source (see input_source.h).
void WaitEnded(Services& services);
