// Image files: an ImageBlock saved from memory, behind a 7-byte header (tag 0xFD, segment,
// offset, length of the data).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/files.h"
#include "services/screen.h"

// Reads the ImageFile at the DOS path and copies its L data bytes to the start of the buffer.
void LoadImageFile(const Files& files, const std::string& dosPath, ImageBuffer& buffer);
// The bytes of an ImageFile of w x h pixels (tag, segment, offset, length, then the ImageBlock),
// as the tools that make the game's images write it.
std::string ImageFileBytes(int width, int height, const std::vector<std::uint8_t>& pixels);
