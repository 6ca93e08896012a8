// The program's folder as a first start of the client sees it, whatever
// settings file a person or an earlier run left there: a folder of this
// process holding a link to every entry of the program's folder except
// Config.ini, made the work directory, so that the assets are found as usual
// while the settings are read from and saved to the test's own folder. Every
// call empties that folder's settings again (or writes the given text), so a
// test never sees what an earlier test's table saved when it closed. The
// folder goes when the process ends.
#pragma once

#include "engine/core/engine_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

inline const std::string& OwnProgramFolder() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    std::string pattern = ::testing::TempDir() + "card_program_XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    const fs::path program = GetModuleDirectory();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(program, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Config.ini", 0) == 0) continue;   // the settings and a save in progress
      fs::create_symlink(e.path(), fs::path(pattern) / name, ec);
    }
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);   // the links, never what they name
    });
    return pattern + "/";
  }();
  return dir;
}

// Points the work directory at the test's own program folder and leaves its
// Config.ini as given: none (nullptr), or exactly `settings`.
inline void UseOwnProgramFolder(const char* settings = nullptr) {
  const std::string& dir = OwnProgramFolder();
  ASSERT_FALSE(dir.empty()) << "no folder of the test's own for the program";
  SetWorkDirectory(dir.c_str());
  ASSERT_EQ(std::string(GetWorkDirectory()), dir);
  const std::string path = dir + "Config.ini";
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (settings) std::ofstream(path, std::ios::binary) << settings;
}

}  // namespace testsupport
