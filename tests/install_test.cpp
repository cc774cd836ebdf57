// Installing and packaging: `cmake --install` into a temporary prefix, the tree moved elsewhere and
// played from there; the desktop entry, the AppStream metadata and the manual pages checked by
// their own validators and against --help; the Debian package built by CPack, checked by lintian.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/fixture.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuild = ZODO_BINARY_DIR;
const fs::path kSource = ZODO_SOURCE_DIR;
const std::string kVersion = ZODO_VERSION;
constexpr fs::perms kAllWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

struct Shell {
  int status = -1;
  std::string out;  // standard output and standard error
};

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Quoted(const fs::path& path) { return Quoted(path.string()); }

Shell Sh(const std::string& command) {
  Shell run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Every file under a directory, by its relative path, with its bytes and permissions.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string mode = std::to_string(static_cast<int>(entry.status().permissions()));
    const std::string name = fs::relative(entry.path(), root).generic_string();
    files[name] = mode + (entry.is_regular_file() ? ":" + ReadFile(entry.path()) : "/");
  }
  return files;
}

void MakeWritable(const fs::path& root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::owner_exec, fs::perm_options::add, ec);
  }
}

// A scratch directory for the test, removed afterwards.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/zodo_install_XXXXXX";
    dir = ::mkdtemp(name);
  }
  ~Scratch() {
    MakeWritable(dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  fs::path dir;
};

// Installs the build tree into a prefix, then moves the prefix, so that nothing may rely on the
// path it was installed to. Returns the moved tree.
fs::path InstallAndMove(const Scratch& scratch) {
  const fs::path prefix = scratch.dir / "prefix";
  const Shell install =
      Sh(Quoted(std::string(ZODO_CMAKE)) + " --install " + Quoted(kBuild) + " --prefix " + Quoted(prefix));
  EXPECT_EQ(install.status, 0) << install.out;
  const fs::path moved = scratch.dir / "moved" / "elsewhere";
  fs::create_directories(moved.parent_path());
  fs::rename(prefix, moved);
  return moved;
}

// The file below `dir`, uncompressed when it is a .gz.
std::string Contents(const fs::path& path) {
  if (path.extension() != ".gz") return ReadFile(path);
  return Sh("gzip -dc " + Quoted(path)).out;
}

// A manual page's text as the reader sees its words: "\-" is "-", font changes dropped.
std::string PageWords(const std::string& roff) {
  std::string text = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The options that a --help output names (-h, --game, ...).
std::set<std::string> OptionsOf(const std::string& help) {
  std::set<std::string> options;
  const std::regex option(R"((^|[\s,\[])(--?[a-z][a-z0-9-]*))");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    options.insert((*it)[2]);
  }
  return options;
}

// The subcommands that zodotool's usage lists, one an indented line.
std::set<std::string> SubcommandsOf(const std::string& help) {
  std::set<std::string> words;
  const std::regex line(R"(^  ([a-z][a-z0-9-]*) )");
  std::istringstream in(help);
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (std::regex_search(text, match, line)) words.insert(match[1]);
  }
  return words;
}

// The input script of the sample game's opening: the title, the introduction, NEW GAME, then a
// walk through the village to the well stone, where the hero's place is written down and the
// stone saves the game.
std::string OpeningScript(const fs::path& stateFile) {
  return "ENTER\nENTER\nENTER\nDOWN*4\nRIGHT*4\nDOWN*2\nRIGHT\nSTATE " + stateFile.string() +
         "\nUP\nENTER\nENTER\nENTER\nENTER\n";
}

}  // namespace

// Plays the installed sample game's opening from a working directory that holds folders named
// DATA, Data and data that are no game (a player's ~/data): the sample game plays, the tree stays
// as installed and the save goes to the player's folder, whether the player may write the tree
// (root, or a prefix of the player's own) or not.
TEST(Install, TheMovedTreePlaysTheSampleGameAndStaysUnchanged) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "a read-only tree" : "a tree the player may write");
    Scratch scratch;
    const fs::path tree = InstallAndMove(scratch);
    ASSERT_TRUE(fs::is_regular_file(tree / "bin/zododuri"));
    if (readOnly) {
      for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        fs::permissions(entry.path(), kAllWrite, fs::perm_options::remove);
      }
      fs::permissions(tree, kAllWrite, fs::perm_options::remove);
    }
    const auto before = Snapshot(tree);

    // The player's own folders, and a working directory without a game of its own.
    const fs::path home = scratch.dir / "home";
    const fs::path work = scratch.dir / "work";
    fs::create_directories(home);
    for (const char* folder : {"DATA", "Data", "data"}) fs::create_directories(work / folder / "STARTUP");
    const fs::path stateFile = work / "state.json";
    std::ofstream(work / "opening.txt") << OpeningScript(stateFile);
    const std::string env = "env HOME=" + Quoted(home) + " XDG_DATA_HOME=" + Quoted(home / ".local/share") +
                            " XDG_CONFIG_HOME=" + Quoted(home / ".config") +
                            " XDG_CACHE_HOME=" + Quoted(home / ".cache") +
                            " XDG_STATE_HOME=" + Quoted(home / ".local/state") + " ";
    const std::string program = Quoted(tree / "bin/zododuri");

    const Shell version = Sh("cd " + Quoted(work) + " && " + env + program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zododuri " + kVersion + "\n");

    const Shell run = Sh("cd " + Quoted(work) + " && " + env + program + " --headless --input opening.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string state = ReadFile(stateFile);
    EXPECT_NE(state.find(R"("heroX":9,"heroY":8)"), std::string::npos) << state;
    EXPECT_NE(state.find(R"("mapSection":"!VILLAGE")"), std::string::npos) << state;
    EXPECT_TRUE(before == Snapshot(tree)) << "the run changed the installed tree";

    // The save went to the player's folder.
    const fs::path saves = home / ".local/share/zododuri/saves";
    bool saved = false;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(saves, ec)) {
      saved = saved || entry.path().filename() == "SAVE.DAT";
    }
    EXPECT_TRUE(saved) << "no SAVE.DAT under " << saves;
  }
}

TEST(Install, DesktopEntryMetadataAndIconsPassTheirChecks) {
  Scratch scratch;
  const fs::path tree = InstallAndMove(scratch);
  const fs::path desktop = tree / "share/applications/org.zododuri.Zododuri.desktop";
  const fs::path metainfo = tree / "share/metainfo/org.zododuri.Zododuri.metainfo.xml";

  const Shell entry = Sh("desktop-file-validate " + Quoted(desktop));
  EXPECT_EQ(entry.status, 0) << entry.out;
  EXPECT_EQ(entry.out, "") << "desktop-file-validate warns";
  // A launcher starts in the player's home, which may hold anything: the entry names the game.
  EXPECT_NE(ReadFile(desktop).find("\nExec=zododuri --sample\n"), std::string::npos);
  const Shell appstream = Sh("appstreamcli validate --no-net " + Quoted(metainfo));
  EXPECT_EQ(appstream.status, 0) << appstream.out;
  EXPECT_NE(ReadFile(metainfo).find("<release version=\"" + kVersion + "\""), std::string::npos)
      << "the newest release of the metadata is not " << kVersion;

  // Each icon is a PNG of the size its folder says.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    const std::string png = ReadFile(tree / ("share/icons/hicolor/" + s + "x" + s + "/apps/zododuri.png"));
    ASSERT_GE(png.size(), 24u) << s;
    EXPECT_EQ(png.substr(1, 3), "PNG") << s;
    const auto be32 = [&png](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), size);
    EXPECT_EQ(be32(20), size);
  }

  // The game's tree as the build makes it, without a stamp or a player's save in it.
  const fs::path game = tree / "share/zododuri/game";
  for (const char* file : {"DATA/STARTUP/TITLE.SPT", "DATA/MAPS/WORLD.MAP", "DATA/SPRITES/JONSOUTH.SPR"}) {
    EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
  }
  for (const auto& file : fs::recursive_directory_iterator(game)) {
    EXPECT_NE(file.path().filename().string().front(), '.') << file.path();
  }
  EXPECT_EQ(Sh(Quoted(kBuild / "zodotool") + " lint " + Quoted(game)).status, 0);
}

struct PageCase {
  std::string program;
  std::string page;  // under share/man
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.program; }

class ManualPage : public testing::TestWithParam<PageCase> {};

TEST_P(ManualPage, NamesEveryOptionAndSubcommandOfHelpAndTheVersion) {
  Scratch scratch;
  const fs::path tree = InstallAndMove(scratch);
  const fs::path page = tree / "share/man" / GetParam().page;
  const std::string roff = Contents(page);
  ASSERT_FALSE(roff.empty()) << page;
  const std::string words = PageWords(roff);

  const Shell help = Sh(Quoted(tree / "bin" / GetParam().program) + " --help");
  EXPECT_EQ(help.status, 0);
  std::set<std::string> named = OptionsOf(help.out);
  named.merge(SubcommandsOf(help.out));
  ASSERT_FALSE(named.empty()) << help.out;
  for (const std::string& word : named) {
    EXPECT_NE(words.find(word), std::string::npos)
        << word << " of --help is missing from " << GetParam().page;
  }
  EXPECT_NE(words.find("\"" + GetParam().program + " " + kVersion + "\""), std::string::npos)
      << "the page's header does not name version " << kVersion;

  // The page reads without a warning from the formatter, as lintian checks it.
  const Shell man = Sh("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                       Quoted(page) + " >/dev/null");
  EXPECT_EQ(man.status, 0) << man.out;
  EXPECT_EQ(man.out, "");
}

INSTANTIATE_TEST_SUITE_P(Install, ManualPage,
                         testing::Values(PageCase{"zododuri", "man6/zododuri.6.gz"},
                                         PageCase{"zodotool", "man1/zodotool.1.gz"}),
                         [](const testing::TestParamInfo<PageCase>& param) { return param.param.program; });

// The Debian package of the build tree, made by CPack in `dir`; empty when it could not be made.
fs::path BuildDeb(const fs::path& dir) {
  const Shell cpack =
      Sh("cd " + Quoted(kBuild) + " && " + Quoted(std::string(ZODO_CPACK)) + " -G DEB -B " + Quoted(dir));
  EXPECT_EQ(cpack.status, 0) << cpack.out;
  std::string arch = Sh("dpkg --print-architecture").out;
  if (!arch.empty() && arch.back() == '\n') arch.pop_back();
  const fs::path file = dir / ("zododuri_" + kVersion + "-1_" + arch + ".deb");
  EXPECT_TRUE(fs::is_regular_file(file)) << cpack.out;
  return fs::is_regular_file(file) ? file : fs::path();
}

TEST(Package, TheDebHoldsTheInstalledFilesAndPassesLintian) {
  Scratch scratch;
  const fs::path file = BuildDeb(scratch.dir);
  ASSERT_FALSE(file.empty());

  const Shell field = Sh("dpkg-deb -f " + Quoted(file) + " Version Depends");
  EXPECT_NE(field.out.find("Version: " + kVersion + "-1\n"), std::string::npos) << field.out;
  for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16"}) {
    EXPECT_NE(field.out.find(library), std::string::npos) << library << " missing from " << field.out;
  }

  const Shell contents = Sh("dpkg-deb --contents " + Quoted(file));
  EXPECT_EQ(contents.status, 0) << contents.out;
  for (const char* path :
       {"./usr/bin/zododuri", "./usr/bin/zodotool", "./usr/share/zododuri/game/DATA/STARTUP/TITLE.SPT",
        "./usr/share/zododuri/game/DATA/SAVE.DAT", "./usr/share/applications/org.zododuri.Zododuri.desktop",
        "./usr/share/metainfo/org.zododuri.Zododuri.metainfo.xml",
        "./usr/share/icons/hicolor/48x48/apps/zododuri.png", "./usr/share/man/man6/zododuri.6.gz",
        "./usr/share/man/man1/zodotool.1.gz", "./usr/share/doc/zododuri/copyright",
        "./usr/share/doc/zododuri/changelog.Debian.gz"}) {
    EXPECT_NE(contents.out.find(std::string(" ") + path + "\n"), std::string::npos) << path;
  }
  const std::string changelog = Sh("dpkg-deb --fsys-tarfile " + Quoted(file) +
                                   " | tar -xO ./usr/share/doc/zododuri/changelog.Debian.gz | gzip -dc")
                                    .out;
  EXPECT_EQ(changelog.rfind("zododuri (" + kVersion + "-1) ", 0), 0u) << changelog.substr(0, 80);

  const Shell lintian = Sh("lintian --fail-on error " + Quoted(file));
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(("\n" + lintian.out).find("\nE: "), std::string::npos) << lintian.out;
  std::printf("lintian:\n%s", lintian.out.c_str());
}

// dpkg installs the package into a root of the test's own (with a package database of its own,
// so the machine's is never touched), and root plays the installed game with a fresh home: the
// saved game goes to the player's folder, and dpkg --verify finds every file as shipped.
TEST(Package, PlayedByRootTheInstalledGameKeepsItsFilesAsShipped) {
  if (geteuid() != 0) GTEST_SKIP() << "dpkg -i needs root";
  Scratch scratch;
  const fs::path file = BuildDeb(scratch.dir);
  ASSERT_FALSE(file.empty());
  const fs::path root = scratch.dir / "root";
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  std::ofstream(root / "var/lib/dpkg/status").flush();
  const std::string dpkg = "dpkg --root=" + Quoted(root) + " --log=/dev/null ";
  const Shell install = Sh(dpkg + "--force-depends -i " + Quoted(file));
  ASSERT_EQ(install.status, 0) << install.out;

  const fs::path home = scratch.dir / "home";
  fs::create_directories(home);
  const fs::path stateFile = scratch.dir / "state.json";
  std::ofstream(scratch.dir / "opening.txt") << OpeningScript(stateFile);
  const Shell run =
      Sh("cd " + Quoted(home) + " && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + Quoted(home) + " " +
         Quoted(root / "usr/bin/zododuri") + " --headless --input " + Quoted(scratch.dir / "opening.txt"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(ReadFile(stateFile).find(R"("mapSection":"!VILLAGE")"), std::string::npos);
  bool saved = false;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(home / ".local/share/zododuri/saves", ec)) {
    saved = saved || entry.path().filename() == "SAVE.DAT";
  }
  EXPECT_TRUE(saved) << "no SAVE.DAT in the player's folder";
  const Shell verify = Sh(dpkg + "--verify zododuri");
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(verify.out, "") << "dpkg --verify";
  EXPECT_EQ(Sh(dpkg + "-r zododuri").status, 0);
}
