// The layer check itself: each case plants one source file in a scratch tree
// and runs scripts/check-layers on it, which must pass or fail as the layers say.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A status of -1 means no exit code was obtained, because the pipe did not open or the script did
// not exit normally. It matches neither 0 nor 1, so a check that never ran cannot pass for a
// verdict.
struct CheckResult {
  int status = -1;
  std::string output;
};

// Owns one directory from construction to destruction, so each instance starts empty. Don't copy
// it: both copies would hold the same path, and the first to be destroyed would delete the tree
// under the other.
class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (fs::temp_directory_path() / "layers-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards. On
    // failure root_ stays empty, which ok() reports.
    root_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchTree() {
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  bool ok() const { return !root_.empty(); }

  // Call only when ok(): with an empty root_ the path would be relative and land in the current
  // directory. Writing the same path again replaces the file.
  void Write(const std::string& path, const std::string& text) {
    fs::path p = fs::path(root_) / path;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Check() starts another process to read it.
    std::ofstream(p) << text;
  }

  CheckResult Check() const {
    CheckResult r;
    // popen captures only standard output, so 2>&1 brings error messages into the output the tests
    // search. The quotes keep paths with spaces whole.
    std::string cmd = std::string("bash '") + CARD_LAYER_SCRIPT + "' '" + root_ + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // Called after the read loop reaches end of file, so the script can't block on a full pipe.
    // The result is a wait status, not the exit code, hence the macros below.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }

 private:
  std::string root_;
};

struct Case {
  const char* file;
  const char* include;  // the whole #include line
  bool allowed;
};

// Each row is planted alone in a new tree, and the included header is never created, so a verdict
// can rest only on the file's path and its include line.
const Case kCases[] = {
    // Downward and same-folder includes.
    {"engine/ui/list.cpp", "#include \"engine/graphics/painter.h\"", true},
    {"engine/core/base_app.cpp", "#include \"engine/ui/ui_root.h\"", true},
    {"engine/resources/res.cpp", "#include \"engine/graphics/texture.h\"", true},
    {"engine/movie/player.cpp", "#include \"engine/sound/sound.h\"", true},
    {"engine/graphics/x.cpp", "#include \"local.h\"", true},
    {"platform/sdl/audio.cpp", "#include \"platform/base/log.h\"", true},
    {"net/session.cpp", "#include \"engine/core/engine_log.h\"", true},
    {"tools/lobby-launch/main.cpp", "#include \"game/table/table.h\"", true},
    // Upward includes, one per boundary.
    {"platform/base/log.cpp", "#include \"platform/plat.h\"", false},
    {"platform/core.cpp", "#include \"engine/graphics/texture.h\"", false},
    {"engine/graphics/painter.h", "#include \"engine/resources/resource_manager.h\"", false},
    {"engine/resources/resource_services.cpp", "#include \"engine/core/services.h\"", false},
    {"engine/sound/mixer.cpp", "#include \"engine/movie/player.h\"", false},
    {"engine/html/view.cpp", "#include \"engine/ui/gui.h\"", false},
    {"engine/ui/gui.cpp", "#include \"net/async_socket.h\"", false},
    {"net/server_session.cpp", "#include \"frame/room_frame.h\"", false},
    {"game/rules/cards.cpp", "#include \"engine/core/engine_log.h\"", false},
    {"frame/room_frame.cpp", "#include \"game/table/table.h\"", false},
    // The table reaches the frame only through its two interface headers.
    {"game/table/table.cpp", "#include \"frame/game_host.h\"", true},
    {"game/table/table.h", "#include \"frame/game_base.h\"", true},
    {"game/table/table.cpp", "#include \"frame/room_frame.h\"", false},
    {"game/table/panel.cpp", "#include \"frame/game_host_impl.h\"", false},
    // Platform-only system headers.
    {"platform/sdl/window.cpp", "#include <SDL.h>", true},
    {"platform/net_posix.cpp", "#include <sys/socket.h>", true},
    {"engine/core/startup.cpp", "#include <csignal>", false},
    {"engine/graphics/font.cpp", "#include <ft2build.h>", false},
    {"net/session.cpp", "#  include <sys/socket.h>", false},
    {"app/main.cpp", "#include <SDL2/SDL.h>", false},
    {"engine/resources/file_loader.cpp", "#include <fcntl.h>", true},
};

TEST(LayerCheck, PassesOrFailsEachPlantedInclude) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.include);
    ScratchTree tree;
    ASSERT_TRUE(tree.ok());
    tree.Write(c.file, std::string("// planted\n") + c.include + "\nint x;\n");
    CheckResult r = tree.Check();
    // Demands exactly 1 for a refusal, so a script that bash cannot find (exit code 127) fails the
    // row too.
    EXPECT_EQ(r.status, c.allowed ? 0 : 1) << r.output;
    if (!c.allowed) { EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output; }
  }
}

TEST(LayerCheck, OneBadIncludeAmongGoodOnesFailsTheTree) {
  ScratchTree tree;
  ASSERT_TRUE(tree.ok());
  tree.Write("platform/plat.h", "#include \"platform/base/clock.h\"\n");
  tree.Write("engine/graphics/texture.h", "#include \"platform/plat.h\"\n");
  tree.Write("engine/ui/gui.h", "#include \"engine/graphics/texture.h\"\n#include <vector>\n");
  // Passing here first shows that the later failure comes from blit.cpp alone.
  EXPECT_EQ(tree.Check().status, 0);
  tree.Write("engine/graphics/blit.cpp", "#include \"engine/graphics/texture.h\"\n#include \"engine/ui/gui.h\"\n");
  CheckResult r = tree.Check();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("engine/graphics/blit.cpp:2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("texture.h\""), std::string::npos) << r.output;  // the good ones are not named
}

}  // namespace
