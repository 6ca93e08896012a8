// The table's voices and effect sounds. Each seat speaks with a male ("m")
// or a female ("g") voice; the four seats share one recording per voice and
// name. The voices are spoken by espeak-ng in Mandarin where it is installed
// (a male and a female variant), and are short tone patterns otherwise, so
// every name the table plays exists either way. The effect sounds are
// synthesised. CARD_NO_SPEECH=1 in the environment makes the tones even
// where the synthesiser is installed.
#include "tools/mkassets/mkassets.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes WAV files for effects and voices through an Output. Effects run from a table of Shape
// functions through Synth, which samples them, and Wav, which packs the result. Voices start as a
// list of names and words, become one job per voice and gender, and are either recorded by child
// processes or built by ToneVoice. MakeVoices drives both halves, starting each batch of
// recordings before it waits for them, and stops at the first failed write.
extern char** environ;

namespace mkassets {

namespace {

namespace fs = std::filesystem;
// UTF-8 text for the synthesiser (the program's own literals are GBK).
#define U8(text) reinterpret_cast<const char*>(u8##text)
// Samples per second for everything synthesised here. Recordings from the speech program are
// copied unchanged and keep the rate in their own header.
constexpr uint32_t kRate = 22050;

// Packs mono 16-bit samples behind a 44-byte header, low byte first whatever the host's byte
// order. One second is 22050 samples, so data is 44100 and the RIFF size is 44136, which leaves
// out the first 8 bytes.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  uint32_t data = uint32_t(samples.size() * 2);
  tag("RIFF"); put32(36 + data); tag("WAVE");
  tag("fmt "); put32(16); put16(1); put16(1); put32(kRate); put32(kRate * 2); put16(2); put16(16);
  tag("data"); put32(data);
  for (int16_t s : samples) put16(uint16_t(s));
  return b;
}

// A deterministic noise source, so every build writes the same bytes.
struct Noise {
  uint32_t seed;
  // Returns a value from -1 up to just below 1, and relies on unsigned wraparound. With seed 7 the
  // state becomes 4029102, its upper bits give 61, and the result is (61 - 16384) / 16384, about
  // -0.996.
  double Next() {
    seed = seed * 214013u + 2531011u;
    return double(int((seed >> 16) & 0x7FFF) - 16384) / 16384.0;
  }
};

using Shape = double (*)(double t, double len, Noise& n);

// The noise source is created afresh per call, so a sound's bytes don't depend on which sounds
// were made before it.
std::vector<int16_t> Synth(double seconds, Shape shape, uint32_t seed = 7) {
  std::vector<int16_t> s(size_t(seconds * kRate));
  Noise n{seed};
  for (size_t i = 0; i < s.size(); ++i) {
    double v = shape(double(i) / kRate, seconds, n);
    // Clamping comes before scaling because shapes may add up to more than 1; the peak of 14000
    // then fits in 16 bits.
    s[i] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 14000));
  }
  return s;
}

// Fades in over attack seconds and out over the last 0.03, so a sound starts and ends near silence
// without a click. 0.015 seconds before the end the factor is 0.5.
double Env(double t, double len, double attack = 0.005) {
  return std::min(1.0, t / attack) * std::min(1.0, (len - t) / 0.03);
}

// ---- the effect sounds -------------------------------------------------------------------
double Swish(double t, double len, Noise& n) { return n.Next() * std::sin(M_PI * t / len) * 0.6; }
double Plane(double t, double len, Noise& n) {
  double f = 140 + 60 * std::sin(M_PI * t / len);
  return Env(t, len, 0.2) * (0.5 * std::sin(2 * M_PI * f * t) + 0.3 * n.Next()) * std::sin(M_PI * t / len);
}
double Rocket(double t, double len, Noise& n) {
  return Env(t, len) * n.Next() * (0.3 + 0.7 * t / len) + 0.3 * std::sin(2 * M_PI * (200 + 900 * t / len) * t);
}
double Chime(double t, double len, Noise&) {
  double e = std::exp(-t * 5);
  return Env(t, len) * e * (std::sin(2 * M_PI * 880 * t) + 0.5 * std::sin(2 * M_PI * 1320 * t)) * 0.6;
}
double Boom(double t, double len, Noise& n) {
  double e = std::exp(-t * 6);
  return Env(t, len, 0.002) * e * (0.8 * n.Next() + 0.6 * std::sin(2 * M_PI * (60 + 40 * e) * t));
}
// The local time restarts every 0.22 seconds, and with it the decay, so a length of 1.1 seconds
// holds five bursts.
double Booms(double t, double len, Noise& n) {
  double local = std::fmod(t, 0.22);
  return Env(t, len, 0.002) * std::exp(-local * 14) * (0.8 * n.Next() + 0.5 * std::sin(2 * M_PI * 70 * local));
}
double Chirp(double t, double len, Noise&) {
  double local = std::fmod(t, 0.15);
  return Env(t, len) * std::exp(-local * 20) * std::sin(2 * M_PI * (2400 + 4000 * local) * local) * 0.7;
}
double Fanfare(double t, double len, Noise&) {
  static const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  // Each note takes a quarter of the length, 0.225 seconds for a 0.9-second sound. The cap at 3
  // keeps rounding near the end from indexing past the table.
  int i = std::min(3, int(t / (len / 4)));
  double local = t - i * (len / 4);
  return Env(t, len) * std::exp(-local * 3) * std::sin(2 * M_PI * notes[i] * t) * 0.7;
}
double Honk(double t, double len, Noise&) {
  double f = 110 - 30 * t / len;
  double v = std::sin(2 * M_PI * f * t);
  // Using only the sign of the sine turns it into a harsher square wave.
  return Env(t, len, 0.03) * (v > 0 ? 0.6 : -0.6) * std::sin(M_PI * t / len);
}

struct EffectSound {
  const char* name;
  double seconds;
  Shape shape;
};
const EffectSound kEffects[] = {
    {"snd_out", 0.18, Swish},     {"snd_plane", 1.6, Plane},     {"snd_rocket", 1.4, Rocket},
    {"snd_jiefeng", 1.0, Chime},  {"snd_lianzha", 1.1, Booms},   {"snd_chick", 0.6, Chirp},
    {"snd_510k", 0.9, Fanfare},   {"snd_hema", 0.9, Honk},       {"snd_bomb1", 1.0, Boom},
};

// ---- the voices ------------------------------------------------------------------------------
struct Voice {
  std::string name;
  std::string words;        // UTF-8, for the speech synthesiser
};

// Builds 39 numbered names and 29 fixed ones, 68 in all. MakeVoices relies on this order to match
// jobs with their words.
std::vector<Voice> VoiceNames() {
  // Slot 0 is a null filler so that p indexes directly; the loops must start at 1.
  const char* points[14] = {nullptr, U8("尖"), U8("二"), U8("三"), U8("四"), U8("五"), U8("六"), U8("七"),
                            U8("八"), U8("九"), U8("十"), U8("钩"), U8("圈"), U8("老K")};
  std::vector<Voice> v;
  for (int p = 1; p <= 13; ++p) v.push_back({"one_" + std::to_string(p), points[p]});
  for (int p = 1; p <= 13; ++p) v.push_back({"two_" + std::to_string(p), std::string(U8("对")) + points[p]});
  for (int p = 1; p <= 13; ++p) v.push_back({"three_" + std::to_string(p), std::string(U8("三个")) + points[p]});
  const Voice fixed[] = {
      {"twostr_678", U8("六七八")}, {"twostr_789", U8("七八九")}, {"twostr_910", U8("九十")},
      {"twostr_10j", U8("十钩")}, {"twostr_qk", U8("圈老K")}, {"twostr_ka", U8("老K尖")},
      {"twostr_normal", U8("连对")}, {"threestr_1", U8("三连")}, {"threestr_2", U8("飞机")},
      {"bomb_fangk105", U8("方块五十K")}, {"bomb_meik105", U8("梅花五十K")}, {"bomb_hongk105", U8("红桃五十K")},
      {"bomb_heik105", U8("黑桃五十K")}, {"bomb_k105", U8("五十K")}, {"bomb_normal", U8("炸弹")},
      {"bomb_str", U8("连炸")}, {"bomb_7xi", U8("七喜")}, {"bomb_8xi", U8("八喜")},
      {"bomb_kingbomb", U8("四个王")}, {"ya", U8("压死")}, {"hou", U8("吼")},
      {"nohou", U8("不吼")}, {"pass", U8("不要")}, {"win", U8("赢了")},
      {"jiefeng", U8("接风")}, {"chadi", U8("查底")}, {"bomb_king_beep", U8("四个王")},
      {"bomb_8xi_beep", U8("八喜")}, {"bomb_7xi_beep", U8("七喜")},
  };
  v.insert(v.end(), std::begin(fixed), std::end(fixed));
  return v;
}

// The speech synthesiser on the PATH, or "" (then tones are used).
std::string FindSpeaker() {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      fs::path p = fs::path(dir) / "espeak-ng";
      std::error_code ec;
      // Only existence is tested. A file that can't be started makes Speak return -1, and that job
      // falls back to tones.
      if (fs::exists(p, ec)) return p.string();
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// Starts the synthesiser (no shell) writing one recording; the process id, or -1.
pid_t Speak(const std::string& exe, bool male, const std::string& words, const std::string& out) {
  std::string voice = male ? "cmn+m3" : "cmn+f3";
  // The "--" ends the options, so the words can't be read as one.
  std::vector<std::string> args = {exe, "-v", voice, "-s", "150", "-w", out, "--", words};
  std::vector<char*> argv;
  // These pointers refer into args, which must stay alive and unchanged until the spawn call
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The stand-in without a synthesiser: a short tune that differs by name and
// voice (lower for the male voice).
std::vector<int16_t> ToneVoice(const std::string& name, bool male) {
  uint32_t h = 2166136261u;
  // FNV-1a over the name alone, so both voices get the same intervals from different base pitches.
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  int notes = 2 + int(h % 3);
  double base = male ? 180 : 320;
  std::vector<int16_t> s;
  for (int i = 0; i < notes; ++i) {
    // Each note takes its own four bits of the hash and rises 0 to 7 semitones: 7 on a base of 180
    // gives about 270 Hz.
    double f = base * std::pow(2.0, double((h >> (4 * i)) % 8) / 12.0);
    size_t n = kRate / 8;
    for (size_t k = 0; k < n; ++k) {
      double t = double(k) / kRate;
      double env = std::min(1.0, t * 200) * std::min(1.0, (0.125 - t) * 60);
      s.push_back(int16_t(9000 * env * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t))));
    }
  }
  return s;
}

// A file that can't be opened yields an empty vector, which the caller treats as too short.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool MakeVoices(Output& out) {
  for (const EffectSound& e : kEffects)
    if (!out.Write(std::string("snd/game/") + e.name + ".wav", Wav(Synth(e.seconds, e.shape)))) return false;

  std::vector<Voice> voices = VoiceNames();
  // The variable counts as soon as it is set, whatever its value.
  std::string speaker = std::getenv("CARD_NO_SPEECH") ? "" : FindSpeaker();
  // Two levels above the stage directory, so the raw recordings stay out of the staged output. A
  // failure to create it is ignored, since a missing recording ends in tones.
  fs::path scratch = fs::path(out.stage).parent_path().parent_path() / "mkassets_voices";
  std::error_code ec;
  fs::create_directories(scratch, ec);
  struct Job {
    std::string name, file;
    bool male;
    pid_t pid;
  };
  std::vector<Job> jobs;
  // All male jobs come first, in voice order, so job j belongs to voice j % 68: job 68 is the
  // first voice again, now female.
  for (bool male : {true, false})
    for (const Voice& v : voices)
      jobs.push_back({v.name, (scratch / ((male ? "m_" : "g_") + v.name + ".wav")).string(), male, -1});
  // Eight recordings at a time.
  for (size_t i = 0; i < jobs.size(); i += 8) {
    for (size_t j = i; j < std::min(jobs.size(), i + 8); ++j) {
      const Voice& v = voices[j % voices.size()];
      if (!speaker.empty()) jobs[j].pid = Speak(speaker, jobs[j].male, v.words, jobs[j].file);
    }
    for (size_t j = i; j < std::min(jobs.size(), i + 8); ++j) {
      int status = 0;
      // The pid test must come first, because waitpid with -1 would collect some other job's
      // process. Only a normal exit with code 0 counts as spoken.
      bool spoken = jobs[j].pid > 0 && waitpid(jobs[j].pid, &status, 0) == jobs[j].pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
      std::vector<uint8_t> bytes = spoken ? ReadAll(jobs[j].file) : std::vector<uint8_t>();
      // Also catches a run that succeeded but wrote little more than a header.
      if (bytes.size() < 64) bytes = Wav(ToneVoice(jobs[j].name, jobs[j].male));
      if (!out.Write("snd/voice/" + std::string(jobs[j].male ? "m_" : "g_") + jobs[j].name + ".wav", bytes))
        return false;
    }
  }
  return true;
}

}  // namespace

// Constructing this object during static initialisation hands MakeVoices over; nothing else here
// calls it.
static Generator registered("voices", 40, MakeVoices);

}  // namespace mkassets
