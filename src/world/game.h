// The Game record: everything that lives for one run of the game. The world and the layers above
// it take it by reference; the layers below see only their own parts of it (PresentView,
// StateView, ScriptView), which it hands over. Nothing is global, so one process can run many
// games; a game is never copied, since attached operations hold on to it.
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
  GameDefinition definition = BuiltInDefinition();
  CommandTable commands = MakeCommandTable();
  MapData map;
  FieldActions field;

  Game() = default;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  operator PresentView() { return {services, present}; }
  operator StateView() { return {services, present, state, texts, definition}; }
  operator ScriptView() { return {services, present, state, texts, definition, commands}; }
};
