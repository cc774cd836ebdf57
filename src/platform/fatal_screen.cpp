#include "platform/fatal_screen.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host_letters.h"
#include "services/texts.h"

namespace {

constexpr int kColumns = 36;  // text cells across the panel
constexpr int kMaxLines = 20;
// A failure's line on standard error is cut beyond this many bytes of the message.
constexpr std::size_t kLongestFailureLine = 4096;
constexpr std::uint8_t kPanel = 0, kFrameColour = 40, kTextColour = 15;

// The panel's lines, in one pass over the message that stops when the panel is full: a word
// wider than the panel is cut into widths of it. A message that does not fit is cut, its last
// line ending in "...".
std::vector<std::string> WrapWords(const std::string& message) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < message.size() && lines.size() < kMaxLines) {
    const std::size_t end = std::min(message.find(' ', i), message.size());
    std::size_t at = i;
    while (end - at > kColumns && lines.size() < kMaxLines) {
      if (!line.empty()) lines.push_back(std::exchange(line, ""));
      lines.push_back(message.substr(at, kColumns));
      at += kColumns;
    }
    if (lines.size() == kMaxLines) break;
    if (!line.empty() && line.size() + 1 + (end - at) > kColumns) lines.push_back(std::exchange(line, ""));
    if (!line.empty()) line += ' ';
    line.append(message, at, end - at);
    i = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > kMaxLines || (lines.size() == kMaxLines && i < message.size())) {
    lines.resize(kMaxLines);
    std::string& last = lines.back();
    last.resize(std::min<std::size_t>(last.size(), kColumns - 3));
    last += "...";
  }
  return lines;
}

}  // namespace

Frame FatalMessageFrame(const Frame& frame, const std::string& message) {
  Frame shown = frame;
  const std::vector<std::string> lines = WrapWords(message);
  const int rows = static_cast<int>(lines.size());
  const int left = (kScreenWidth - 8 * (kColumns + 2)) / 2;
  const int top = (kScreenHeight - 8 * (rows + 2)) / 2;
  const int right = kScreenWidth - 1 - left, bottom = top + 8 * (rows + 2) - 1;
  FillBox(shown, left, top, right, bottom, kFrameColour);
  FillBox(shown, left + 2, top + 2, right - 2, bottom - 2, kPanel);
  for (int r = 0; r < rows; ++r) DrawHostText(shown, left + 8, top + 8 * (1 + r), lines[r], kTextColour);
  return shown;
}

std::string FailureLine(const std::string& message) {
  if (message.size() <= kLongestFailureLine) return OneLineText(message);
  return OneLineText(message.substr(0, kLongestFailureLine)) + "... (" +
         std::to_string(message.size() - kLongestFailureLine) + " more bytes left out)";
}
