// Image files: the 7-byte header, then an ImageBlock.
#include "services/image_file.h"

#include <algorithm>

#include "services/failure.h"

void LoadImageFile(const Files& files, const std::string& dosPath, ImageBuffer& buffer) {
  // The header's length word bounds what is loaded; whatever follows in the file is never used.
  const std::vector<std::uint8_t> data = ReadFileStart(files, dosPath, 7 + 65535);
  if (data.size() < 7) Fail(dosPath + ": image read past end of file");
  const std::size_t length = data[5] | (data[6] << 8);
  if (data.size() < 7 + length) Fail(dosPath + ": image read past end of file");
  if (length > buffer.Capacity()) {
    Fail(dosPath + ": image of " + std::to_string(length) + " bytes is too large for its buffer of " +
         std::to_string(buffer.Capacity()) + " bytes");
  }
  std::copy(data.begin() + 7, data.begin() + 7 + length, buffer.bytes.begin());
  buffer.source = dosPath + ": ";
}

std::string ImageFileBytes(int width, int height, const std::vector<std::uint8_t>& pixels) {
  std::string out;
  const auto putWord = [&out](unsigned value) {
    out += static_cast<char>(value & 255);
    out += static_cast<char>((value >> 8) & 255);
  };
  out += static_cast<char>(0xFD);
  putWord(0xA000);  // segment and offset of the memory a picture was saved from: unused
  putWord(0);
  putWord(static_cast<unsigned>(4 + pixels.size()));
  putWord(static_cast<unsigned>(width * 8));
  putWord(static_cast<unsigned>(height));
  out.append(pixels.begin(), pixels.end());
  return out;
}
