// Writing the tool's outputs (see output_file.h).
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "image_file.h"
#include "platform/screen_file.h"
#include "services/files.h"
#include "services/text_path.h"

namespace fs = std::filesystem;

namespace {

// Compares names only, so both paths must already have their links resolved. For dir /a/out,
// /a/out/x gives "x" and lies inside, /a/b gives "../b" and does not; dir itself gives "." and
// counts as inside.
bool Inside(const fs::path& path, const fs::path& dir) {
  const fs::path relative = path.lexically_relative(dir);
  return !relative.empty() && *relative.begin() != "..";
}

// With an empty root, the file's own folder is the root.
void Split(fs::path& root, fs::path& relative) {
  // "" and "out/a.png" become "out" and "a.png". A bare "a.png" stays as it is, and Folders then
  // takes the current directory as the root.
  if (!root.empty() || !relative.has_parent_path()) return;
  root = relative.parent_path();
  relative = relative.filename();
}

// Walks the folders between root and the file: each that exists must lie inside the root once
// links are followed; the first missing one and all after it are made when `make`.
std::string Folders(const fs::path& root, const fs::path& folders, bool make) {
  std::error_code ec;
  if (make && !root.empty()) fs::create_directories(root, ec);  // the output named, made when missing
  // Resolved once, so that a root reached through a link still matches the folders resolved below
  // it.
  const fs::path top = fs::weakly_canonical(root.empty() ? fs::path(".") : root, ec);
  if (ec) return "cannot reach " + root.string() + ": " + ec.message();
  fs::path at = root;
  for (const fs::path& part : folders) {
    at /= part;
    // symlink_status looks at the link itself, so a link to nothing counts as existing and is
    // checked instead of being taken for a missing folder.
    if (fs::exists(fs::symlink_status(at, ec))) {
      const fs::path followed = fs::weakly_canonical(at, ec);
      if (ec || !Inside(followed, top)) {
        return at.string() + " leads out of " + top.string() +
               " through a link; the tool writes nothing there";
      }
      if (!fs::is_directory(followed, ec))
        return at.string() + " is no folder; remove it or choose another output";
    } else if (!make) {
      // Nothing can exist below a missing folder, so there is no more to check.
      return "";  // the rest is made afresh
    } else if (!fs::create_directory(at, ec) && ec) {
      return "cannot create the folder " + at.string() + ": " + ec.message();
    }
  }
  return "";
}

// A missing name and a regular file both pass; the link is tested first to get its own message.
std::string NameProblem(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) {
    return path.string() +
           " is a link; the tool writes no file through a link: remove it or name another file";
  }
  if (fs::exists(status) && !fs::is_regular_file(status))
    return path.string() + " is no regular file; name a file";
  return "";
}

}  // namespace

// Takes the same steps as WriteOutputFile with `make` off, so it creates nothing. Both paths come
// by value because Split changes them.
std::string OutputProblem(fs::path root, fs::path relative) {
  Split(root, relative);
  if (std::string problem = Folders(root, relative.parent_path(), false); !problem.empty()) return problem;
  return NameProblem(root / relative);
}

std::string WriteOutputFile(fs::path root, fs::path relative, const std::string& bytes) {
  Split(root, relative);
  if (std::string problem = Folders(root, relative.parent_path(), true); !problem.empty()) return problem;
  const fs::path path = root / relative;
  if (std::string problem = NameProblem(path); !problem.empty()) return problem;
  // Cleared so that the message below cannot give the reason of some earlier failure.
  errno = 0;
  if (!ReplaceHostFile(path, bytes, false)) {
    return "cannot write " + path.string() + (errno ? std::string(": ") + std::strerror(errno) : "");
  }
  return "";
}

std::string WritePngOutput(const fs::path& root, const fs::path& relative, int width, int height,
                           const unsigned char* pixels) {
  // An empty result means the image could not be made; it is tested before any folder is created.
  const std::string bytes = IndexedPngBytes(width, height, pixels);
  if (bytes.empty()) return "cannot make the PNG image of " + (root / relative).string();
  return WriteOutputFile(root, relative, bytes);
}

// The empty root makes the file's own folder the root, which is created when missing.
std::string WriteBinaryFile(const std::string& path, const std::string& bytes) {
  return WriteOutputFile("", PathOfText(path), bytes);
}
