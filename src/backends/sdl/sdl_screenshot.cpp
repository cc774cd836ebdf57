/*
 * Saves a frame as a PNG, and on request an enlarged copy beside it. The folder is made first,
 * then a free name is picked from the local time, the plain file is written, and the copy takes
 * its name from that file. Each failure goes through Report, which prints the reason and returns
 * the short note for the window.
 */
#include "backends/sdl/sdl_screenshot.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

#include "platform/screen_file.h"
#include "platform/wall_clock.h"
#include "services/text_path.h"

namespace fs = std::filesystem;

namespace {

// zododuri-2026-12-24-131502.png, with -2, -3 ... when that second has one already.
fs::path FreeName(const fs::path& folder) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zododuri-%Y-%m-%d-%H%M%S", &local);
  std::error_code ec;
  fs::path path = folder / (std::string(stamp) + ".png");
  // With the error code, exists() returns false on a failure instead of throwing, so the loop ends
  // there and the write reports the trouble.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return path;
}

// The frame `scale` times as wide, each row 1.2 times as tall again unless the pixels are square.
std::vector<unsigned char> Enlarged(const Frame& frame, int scale, bool squarePixels, int& width,
                                    int& height) {
  width = kScreenWidth * scale;
  // 6 / 5 is the 1.2 of the 4:3 shape: scale 3 gives 960 x 720. Multiplying first keeps the
  // integer division exact.
  height = squarePixels ? kScreenHeight * scale : kScreenHeight * scale * 6 / 5;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // At 720 rows each source row covers 3.6 on average: rows 0 to 3 show source row 0, 4 to 7 row
    // 1, 8 to 10 row 2.
    const int row = y * kScreenHeight / height;
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = frame[row * kScreenWidth + x / scale];
  }
  return pixels;
}

std::string Report(const std::string& error) {
  std::fprintf(stderr, "zododuri: screenshot not saved: %s\n", error.c_str());
  return "Screenshot not saved (see the terminal)";
}

}  // namespace

std::string TakeScreenshot(const Frame& frame, const Settings& settings, const fs::path& folder) {
  if (folder.empty()) return Report("no folder for screenshots (HOME is not set)");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Report("cannot make " + TextOfPath(folder) + ": " + ec.message());
  const fs::path path = FreeName(folder);
  if (std::string error = WriteScreenFile(TextOfPath(path), frame); !error.empty()) return Report(error);
  std::printf("zododuri: screenshot %s\n", TextOfPath(path).c_str());
  // Flushed so that the line shows at once even when the output goes to a pipe.
  std::fflush(stdout);
  const std::string note = "Saved " + path.filename().string();
  if (settings.screenshotScale <= 1) return note;
  int width = 0, height = 0;
  const std::vector<unsigned char> big =
      Enlarged(frame, settings.screenshotScale, settings.squarePixels, width, height);
  fs::path bigPath = path;
  // Drops ".png" before the suffix is added, so the copy at scale 3 ends in "-x3.png".
  bigPath.replace_extension();
  bigPath += "-x" + std::to_string(settings.screenshotScale) + ".png";
  if (std::string error = WriteIndexedPng(TextOfPath(bigPath), width, height, big.data()); !error.empty())
    return Report(error);
  return note;
}
