// The table's four user settings in Config.ini beside the program, section
// [GAME]: SND (sounds on), WNDTOP (window on top), WNDFLASH (flash the window
// when the own turn comes in the background) and MAXWND (start maximised).
//
// Reading: a missing file gives sound on, not on top, flashing on and
// maximised; a key missing from a readable file gives 0. A file that is empty
// or holds nothing an INI reader can use is treated as missing, and it is left
// as it is until one of the settings changes.
//
// Writing keeps every other section, key and comment of the file: only the
// four keys are replaced. The new text goes to a temporary file beside the old
// one, is read back and checked, and then renamed over it, so an interrupted
// or failed save leaves the old file whole. A read-only file is not replaced.
// A save that fails is logged and the game goes on.
#include "game/table/game_table.h"

#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/resources/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char* const kKeys[4] = {"SND", "WNDTOP", "WNDFLASH", "MAXWND"};

struct IniRelease {
  void operator()(IniFile* f) const {
    if (f) f->Release();
  }
};
using IniPtr = std::unique_ptr<IniFile, IniRelease>;

std::string ConfigPath() { return FullPath("Config.ini"); }

// Puts the file's bytes on the disk before it replaces another by name.
bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The file's bytes: false when it cannot be opened.
bool ReadBytes(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  std::fclose(f);
  return true;
}

// A text an INI reader can use: at least one "[section]" line or "key=value" line.
bool LooksLikeIni(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos) {
      char c = line[first];
      if (c == '[' && line.find(']', first) != std::string::npos) return true;
      if (c != ';' && c != '#' && line.find('=', first) != std::string::npos) return true;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace

void GameTable::LoadConfig() {
  IniPtr ini(CreateIniFile());
  if (!ini) return;   // the constructor's values stay
  const std::string path = ConfigPath();
  std::string bytes;
  const bool present = ReadBytes(path, &bytes);
  m_bConfigUsable = !present || LooksLikeIni(bytes);
  if (!present || !m_bConfigUsable || !ini->LoadFromMemory(bytes.data(), uint32_t(bytes.size()), 0)) {
    if (present) EngineLog(0, "Config.ini holds no settings; the defaults are used and the file is kept.");
    m_bSound = 1;
    m_bTopmost = 0;
    m_bFlashWindow = 1;
    m_bMaximized = 1;
  } else {
    uint32_t* values[4] = {&m_bSound, &m_bTopmost, &m_bFlashWindow, &m_bMaximized};
    for (int i = 0; i < 4; ++i) *values[i] = uint32_t(ini->GetInt("GAME", kKeys[i], 0));
  }
  const uint32_t now[4] = {m_bSound, m_bTopmost, m_bFlashWindow, m_bMaximized};
  for (int i = 0; i < 4; ++i) m_nStoredSettings[i] = now[i];
}

void GameTable::SaveConfig() {
  if (Host()) m_bMaximized = Host()->IsMaximized() ? 1 : 0;
  const uint32_t values[4] = {m_bSound, m_bTopmost, m_bFlashWindow, m_bMaximized};
  // An unusable file is kept until a setting differs from what was read.
  if (!m_bConfigUsable) {
    bool changed = false;
    for (int i = 0; i < 4; ++i) changed |= values[i] != m_nStoredSettings[i];
    if (!changed) return;
  }
  const std::string path = ConfigPath(), temp = path + ".tmp";
  // A file made read-only stays as it is: replacing it by a rename would go around that.
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) &&
      (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    EngineLog(0, "Config.ini is read-only; the settings are not saved.");
    return;
  }
  IniPtr ini(CreateIniFile());
  if (!ini) return;
  std::string bytes;
  if (m_bConfigUsable && ReadBytes(path, &bytes) && !bytes.empty())
    ini->LoadFromMemory(bytes.data(), uint32_t(bytes.size()), 0);
  // The document keeps several values per key: the old ones go first.
  for (const char* key : kKeys) ini->Delete("GAME", key, false);
  for (int i = 0; i < 4; ++i) ini->SetInt("GAME", kKeys[i], int32_t(values[i]));

  bool ok = ini->Save(temp.c_str());
  if (ok) {
    // Read the copy back: a short write (a full disk) must not replace the old file.
    IniPtr check(CreateIniFile());
    std::string written;
    ok = check && ReadBytes(temp, &written) && check->LoadFromMemory(written.data(), uint32_t(written.size()), 0);
    for (int i = 0; ok && i < 4; ++i)
      ok = check->ValueCount("GAME", kKeys[i]) == 1 && check->GetInt("GAME", kKeys[i], -1) == int32_t(values[i]);
    ok = ok && check->SectionCount() == ini->SectionCount();
  }
  if (ok) ok = SyncFile(temp) && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // Only a file this save made goes; whatever else holds the name stays.
    if (std::filesystem::is_regular_file(temp, ec)) std::filesystem::remove(temp, ec);
    EngineLog(0, "Config.ini could not be saved; the settings stay as they are on disk.");
    return;
  }
  m_bConfigUsable = true;
  for (int i = 0; i < 4; ++i) m_nStoredSettings[i] = values[i];
}
