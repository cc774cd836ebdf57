// zodotool: the story author's tool. Each subcommand takes the words after its name and returns
// the exit status.
#pragma once

#include <string>
#include <vector>

// What `zodotool --version` prints; the one place the tool's version is written.
constexpr const char* kToolVersion = "zodotool " ZODO_VERSION;

using ToolArgs = std::vector<std::string>;

int ItemsCommand(const ToolArgs& args);      // items FILE [--int]
int Png2ImgCommand(const ToolArgs& args);    // png2img IN.png OUT [--mask OUT2] [--nearest]
int Img2PngCommand(const ToolArgs& args);    // img2png IN OUT.png [--over IN2]
int Map2PngCommand(const ToolArgs& args);    // map2png MAPFILE NAME OUT.png [--game DIR] [--no-people]
int LintCommand(const ToolArgs& args);       // lint [DIR]
int BuildGameCommand(const ToolArgs& args);  // build-game SRC OUT
int PaletteCommand(const ToolArgs& args);    // palette OUT.gpl|OUT.pal|OUT.png
int NewCommand(const ToolArgs& args);        // new DIR [--title "NAME"]
int Map2TmxCommand(const ToolArgs& args);    // map2tmx MAPFILE OUTDIR [--game DIR]
int Tmx2MapCommand(const ToolArgs& args);    // tmx2map WORLDFILE OUT.MAP [--game DIR]
