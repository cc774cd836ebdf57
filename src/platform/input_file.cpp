/*
 * Reads a whole file in blocks through OpenInputFile and words the one-line errors, with the path
 * passed through OneLineText.
 */
#include "platform/input_file.h"

#include "services/texts.h"

std::string InputFileTooLarge(const std::string& path, const InputFileKind& kind) {
  return OneLineText(path) + " is larger than " + std::to_string(kind.limit) + " bytes, the most for a " +
         kind.what;
}

std::string CannotReadInputFile(const std::string& path, const InputFileKind& kind, const std::string& why) {
  return "cannot read the " + std::string(kind.what) + " " + OneLineText(path) +
         (why.empty() ? "" : ": " + why);
}

std::string ReadInputFile(const std::string& path, const InputFileKind& kind, std::string& text) {
  std::string error;
  const InputFilePtr file = OpenInputFile(path, kind, error);
  if (!file) return error;
  // Cleared only once the file is open; a later failure leaves the part read so far.
  text.clear();
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) {
    text.append(block, n);
    // Checked after each block, so text outgrows the limit by one block at most.
    if (text.size() > kind.limit) return InputFileTooLarge(path, kind);
  }
  // fread returns 0 at the end and on an error alike; ferror tells them apart.
  if (std::ferror(file.get())) return CannotReadInputFile(path, kind, "");
  return "";
}
