#error \
    "SDL.h: the game's core code sees no platform library; SDL belongs to src/backends/sdl, libpng to src/platform/screen_file.cpp and the tool, CLI11 to the command line"
