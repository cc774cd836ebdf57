// The Game record: everything that lives for one run of the game. Every subsystem's free
// functions take it by reference; nothing is global, so one process can run many games.
#pragma once

#include "present/present.h"
#include "script/script.h"
#include "services/services.h"
#include "state/engine_texts.h"
#include "state/state.h"
#include "world/world.h"

struct Game {
  Services services;
  Presentation present;
  GameState state;
  EngineTexts texts;
  CommandTable commands = MakeCommandTable();
  MapData map;
  FieldActions field;
};
