#include "game.h"

const std::string kKeyUp = ExtendedKey(72);
const std::string kKeyDown = ExtendedKey(80);
const std::string kKeyLeft = ExtendedKey(75);
const std::string kKeyRight = ExtendedKey(77);
const std::string kKeyEnter = "\r";
const std::string kKeyEsc = "\x1b";
const std::string kKeySpace = " ";

std::string ExtendedKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

std::string PollKey(Game& game) {
  Services& sv = game.services;
  ShowScreen(game);
  sv.host->PumpEvents(sv.keys);
  sv.host->OnKeyPoll(sv.screen, sv.keys);
  if (sv.keys.keys.empty()) {
    // Nothing waiting: give the processor back for about a millisecond.
    sv.host->IdleWait(sv.keys);
    return "";
  }
  std::string key = std::move(sv.keys.keys.front());
  sv.keys.keys.pop_front();
  return key;
}

void FlushKeyboard(Game& game) {
  Services& sv = game.services;
  sv.host->PumpEvents(sv.keys);
  sv.keys.keys.clear();
}
