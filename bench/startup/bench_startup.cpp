// Start-up of the client: the real program (started by lobby-launch, as the
// lobby would, on the headless backend with the whole generated pack) timed
// from its start until it reports that the room's first frame was presented,
// beside the straight reference: opening the same pack and reading and
// decoding every picture its description names. Run from the program folder's
// neighbourhood: the programs and resource.dat are looked up beside this one.
#include "bench/pack_images.h"
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/xml_reader.h"
#include "platform/plat.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A log folder of this run's own.
const std::string& LogDir() {
  static std::string dir = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_startup.XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return std::string(made ? made : "");
  }();
  return dir;
}

// One start of the client; the seconds from the spawn to the line on its output,
// or < 0 with the client's output in *output.
double StartClientOnce(std::string* output) {
  fs::path dir = ProgramDir();
  std::string launch = (dir / "lobby-launch").string(), client = "./cardclient";
  std::string logDir = LogDir();
  std::vector<std::string> env = {"CARD_PLATFORM=headless", "CARD_EXIT_AFTER_FIRST_FRAME=1", "CARD_LOG_DIR=" + logDir};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "CARD_", 5) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Port 1 on the loopback: nothing answers, and the room is drawn before the connection matters.
  std::vector<std::string> args = {launch, "--host", "127.0.0.1", "--port", "1", "--", client};
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid = 0;
  Clock::time_point start = Clock::now();
  int rc = posix_spawn(&pid, launch.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  std::string seen;
  double seconds = -1;
  char buf[256];
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, size_t(n));
    if (seconds < 0 && seen.find("first frame presented") != std::string::npos)
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (seconds < 0 && output) {
    *output = seen.substr(seen.size() > 300 ? seen.size() - 300 : 0);
    *output += " (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
  }
  return seconds;
}

bool OpenThePack() {
  CloseAllPacks();
  return OpenPack((ProgramDir() / "resource.dat").c_str(), MainPackPassword());
}

// The pack opened and every picture read and decoded; seconds, or < 0.
double DecodeStraightOnce(int* pictures) {
  Clock::time_point start = Clock::now();
  if (!OpenThePack()) return -1;
  std::vector<std::string> images = PackImages();
  for (const std::string& name : images) {
    uint32_t size = 0;
    void* data = LoadFromPacks(name.c_str(), &size);
    if (!data) return -1;
    Texture* t = name.ends_with(".png")   ? LoadPng(data, size)
                 : name.ends_with(".bmp") ? LoadBmp(data, size)
                 : name.ends_with(".jpg") ? LoadJpeg(data, size)
                 : name.ends_with(".tga") ? LoadTga(data, size)
                                          : LoadTextureFile(data, size);
    bool ok = t != nullptr;
    delete t;
    FreeFileBuffer(data);
    if (!ok) return -1;
  }
  if (pictures) *pictures = int(images.size());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool InitOnce() {
  static bool ok = [] {
    if (!plat::Init("headless")) return false;
    if (GlobalHandlePools().texture.Capacity() == 0 && !InitHandlePools()) return false;
    InitModuleInfo(nullptr);
    return true;
  }();
  return ok;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The client's start and the straight decode taken in turns, so that both
// see the same state of the machine; the medians are set side by side.
void BM_Client_StartToFirstRoomFrame(benchmark::State& state) {
  if (!InitOnce()) return state.SkipWithError("the platform layer did not start");
  if (DecodeStraightOnce(nullptr) <= 0) return state.SkipWithError("no generated pack beside the program");
  std::vector<double> client, straight;
  for (auto _ : state) {
    double ref = DecodeStraightOnce(nullptr);
    if (ref <= 0) return state.SkipWithError("the straight decode failed");
    std::string output;
    double s = StartClientOnce(&output);
    if (s < 0) {
      static std::string why;
      why = "the client did not report its first frame: " + output;
      return state.SkipWithError(why.c_str());
    }
    state.SetIterationTime(s);
    client.push_back(s);
    straight.push_back(ref);
  }
  double c = Median(client), r = Median(straight);
  state.counters["client_median_ms"] = c * 1000;
  state.counters["straight_median_ms"] = r * 1000;
  state.counters["x_straight"] = c / r;
}

void BM_Straight_OpenPackAndDecodePictures(benchmark::State& state) {
  if (!InitOnce()) return state.SkipWithError("the platform layer did not start");
  int pictures = 0;
  for (auto _ : state) {
    double s = DecodeStraightOnce(&pictures);
    if (s < 0) return state.SkipWithError("no generated pack beside the program");
    state.SetIterationTime(s);
  }
  state.counters["pictures"] = pictures;
}

}  // namespace

BENCHMARK(BM_Client_StartToFirstRoomFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_Straight_OpenPackAndDecodePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!LogDir().empty()) {
    std::error_code ec;
    fs::remove_all(LogDir(), ec);
  }
  return 0;
}
