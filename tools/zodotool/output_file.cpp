// Writing the tool's outputs (see output_file.h).
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "image_file.h"
#include "platform/screen_file.h"
#include "services/files.h"

namespace fs = std::filesystem;

namespace {

bool Inside(const fs::path& path, const fs::path& dir) {
  const fs::path relative = path.lexically_relative(dir);
  return !relative.empty() && *relative.begin() != "..";
}

// Makes each missing folder of `folders` under `root`, checking every one that exists on the way
// before anything is made in it.
std::string MakeFolders(const fs::path& root, const fs::path& folders) {
  std::error_code ec;
  if (!root.empty()) fs::create_directories(root, ec);  // the output named, made when missing
  const fs::path top = fs::weakly_canonical(root.empty() ? fs::path(".") : root, ec);
  if (ec) return "cannot reach " + root.string() + ": " + ec.message();
  fs::path at = root;
  for (const fs::path& part : folders) {
    at /= part;
    const fs::file_status status = fs::symlink_status(at, ec);
    if (fs::exists(status)) {
      const fs::path followed = fs::weakly_canonical(at, ec);
      if (ec || !Inside(followed, top)) {
        return at.string() + " leads out of " + root.string() + " through a link; the tool writes nothing there";
      }
      if (!fs::is_directory(followed, ec)) return at.string() + " is no folder; remove it or choose another output";
    } else if (!fs::create_directory(at, ec) && ec) {
      return "cannot create the folder " + at.string() + ": " + ec.message();
    }
  }
  return "";
}

}  // namespace

std::string WriteOutputFile(const fs::path& root, const fs::path& relative, const std::string& bytes) {
  if (root.empty() && relative.has_parent_path()) {
    return WriteOutputFile(relative.parent_path(), relative.filename(), bytes);
  }
  const fs::path path = root / relative;
  if (const std::string error = MakeFolders(root, relative.parent_path()); !error.empty()) return error;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) {
    return path.string() + " is a link; the tool writes no file through a link: remove it or name another file";
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return path.string() + " is no regular file; name a file to write";
  }
  errno = 0;
  if (!ReplaceHostFile(path, bytes)) {
    return "cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : "");
  }
  return "";
}

std::string WriteBinaryFile(const std::string& path, const std::string& bytes) {
  return WriteOutputFile("", path, bytes);
}

std::string WritePngOutput(const fs::path& root, const fs::path& relative, int width, int height,
                           const unsigned char* pixels) {
  const std::string bytes = IndexedPngBytes(width, height, pixels);
  if (bytes.empty()) return "cannot make the PNG image of " + (root / relative).string();
  return WriteOutputFile(root, relative, bytes);
}
