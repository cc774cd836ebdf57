#error \
    "png.h: the game's core code sees no platform library; SDL belongs to src/host/sdl, libpng to src/host/screen_file.cpp and the tool, CLI11 to the command line"
