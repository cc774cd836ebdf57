// The program in a web page: the page names the game directory (the first argument) in the
// browser's file system and starts it; the run ends as on the command line, with the failure's
// line on standard error (the page shows it) and the failure's screen on the canvas.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "backends/web/web_host.h"
#include "flow/flow.h"
#include "platform/fatal_screen.h"
#include "world/game.h"

namespace {

void ReportFailure(Host& host, const Game& game, const std::string& message) {
  std::fprintf(stderr, "zododuri: %s\n", FailureLine(message).c_str());
  // A player who cannot see the failure's screen hears its line.
  host.Speak(FailureLine(message));
  host.ShowFatal(FatalMessageFrame(game.services.screen.pixels, message));
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<Host> host = MakeWebHost();
  auto game = std::make_unique<Game>();
  game->services.host = host.get();
  game->services.files.gameDir = argc > 1 ? argv[1] : "/game";
  WireGame(*game);
  // The description of the hero's place that the page may ask for.
  host->SetNarration({[&game] { return DescribeScene(game->services); }});
  int status = 0;
  try {
    RunProgram(*game);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const FatalError& error) {
    status = 1;
    ReportFailure(*host, *game, error.message);
  } catch (const std::exception& error) {  // out of memory, say: still one line
    status = 1;
    ReportFailure(*host, *game, error.what());
  }
  host->SetNarration({});
  host->Finish();
  return status;
}
