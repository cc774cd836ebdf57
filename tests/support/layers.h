// Test support: the records of the layers below the world, built alone. A test of a layer builds
// just what that layer and the ones below it hold and hands over that layer's view, as the world
// does with its Game: `Services` alone for the services, `PresentRecords` for the letters and the
// dialog box, `StateRecords` for the state and the menus, `ScriptRecords` for the scripts and a
// battle. Only a test of the world or above builds a whole Game.
#pragma once

#include <memory>
#include <string>

#include "backends/headless/headless_host.h"
#include "backends/headless/input_script.h"
#include "present/present.h"
#include "program/probes.h"
#include "script/script.h"
#include "services/services.h"
#include "state/engine_texts.h"
#include "state/game_definition.h"
#include "state/state.h"

struct PresentRecords {
  Services services;
  Presentation present;
  operator PresentView() { return {services, present}; }
};

struct StateRecords {
  Services services;
  Presentation present;
  GameState state;
  EngineTexts texts;
  GameDefinition definition = BuiltInDefinition();
  operator PresentView() { return {services, present}; }
  operator StateView() { return {services, present, state, texts, definition}; }
};

struct ScriptRecords {
  Services services;
  Presentation present;
  GameState state;
  EngineTexts texts;
  GameDefinition definition = BuiltInDefinition();
  CommandTable commands = MakeCommandTable();
  operator PresentView() { return {services, present}; }
  operator StateView() { return {services, present, state, texts, definition}; }
  operator ScriptView() { return {services, present, state, texts, definition, commands}; }
};

// Makes the records (or a Game) run on `host` with the input script `input`, with the program's
// SHOT and STATE (the state of records without one is a new GameState's); the caller keeps the
// script alive.
template <typename Records>
std::unique_ptr<InputScript> AttachScript(Records& records, Host& host, const std::string& input) {
  static const GameState noState;
  const GameState* state = &noState;
  if constexpr (requires { records.state; }) state = &records.state;
  auto script = std::make_unique<InputScript>(ParseInputScript(input), host,
                                              GameProbes(records.services.screen, *state));
  records.services.host = &host;
  records.services.input = script.get();
  return script;
}
