// Where the player's own files go, by the desktop's conventions (the XDG base directories; on
// Windows the Known Folders, named in player_folders_windows.cpp): the settings file, saved games
// of games installed where they cannot be written, and screenshots. A folder that cannot be found
// (no HOME) is an empty path.
#pragma once

#include <filesystem>

// $XDG_CONFIG_HOME/zododuri/zododuri.conf, or ~/.config/zododuri/zododuri.conf.
std::filesystem::path DefaultSettingsPath();
// $XDG_DATA_HOME/zododuri, or ~/.local/share/zododuri.
std::filesystem::path PlayerDataFolder();
// The folder of one game's saved game in the player's data folder: saves/<game>/, where <game>
// is the game directory's name followed by a short digest of its full path, so that two games
// of the same name keep apart ("corked-spring-3f9a01c2").
std::filesystem::path PlayerSaveFolder(const std::filesystem::path& gameDir);
// True when files may be written in `dir`: it allows writing and is not marked read-only (for
// a player who is root too, whom the system would let write anywhere).
bool DirectoryWritable(const std::filesystem::path& dir);
// $XDG_PICTURES_DIR/zododuri (from the environment or the desktop's user-dirs.dirs), else
// $XDG_DATA_HOME/zododuri/screenshots.
std::filesystem::path ScreenshotFolder();
