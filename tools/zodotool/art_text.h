// Text-art sources: pictures drawn as grids of characters, with a legend that maps each character
// to a colour of the default palette, so that art diffs line by line in review.
//
//   ; a comment line
//   colour C N [notes]     character C stands for colour N (0-255), or for a clear pixel with
//                          N = clear; a legend holds from its line to the end of the file
//   image OUT [OUT2]       the grid below becomes the image file OUT, or with OUT2 the masked
//                          pair OUT (put with Or) and OUT2 (put with And)
//   letter X               the grid below becomes the font letter X: the pair
//                          DATA\FONT\<name>.LTR and .LSH, named as the game names letters
//   png FILE OUT [OUT2]    the PNG picture FILE, beside this file, becomes OUT or the pair
//
// A grid is the run of lines that hold no blank, right under its heading line; every row has the
// same width. Outputs are DOS paths inside the game ("DATA\TILES\GRASS.TIL"). In a single image
// a clear pixel is 0.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image_file.h"

struct ArtImage {
  std::vector<std::string> outputs;  // one path, or the two files of a masked pair
  IndexedImage image;
  std::string where;  // "FILE:LINE" of its heading, for messages
};

// Reads every picture of a text-art file; returns an error text, empty on success.
std::string ReadArtFile(const std::filesystem::path& path, std::vector<ArtImage>& images);
