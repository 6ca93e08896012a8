/*
 * Builds the crash report's path from the program folder and a base name, then hands it with the
 * message box texts to the platform's crash reporter.
 */
#include "engine/core/crash_handler.h"

#include "engine/core/engine_module.h"
#include "platform/crash.h"
#include "platform/plat.h"

#include <cstring>

namespace {

constexpr size_t kPathBound = 259;
char g_baseName[260] = "";

// Cuts silently at 259 characters: after a 250-character folder, a 12-character name keeps 9 and
// ".dmp" is lost.
void AppendBounded(std::string& out, const std::string& part) {
  if (out.size() >= kPathBound) return;
  out.append(part, 0, kPathBound - out.size());
}

}  // namespace

std::string CrashReportPath(const std::string& folder, const char* baseName) {
  std::string name = baseName ? baseName : "";
  // Only the name is rewritten, before the extension is added: "my app.1" gives "my_app-1.dmp". No
  // separator is inserted, so the folder must end with one.
  for (char& c : name) {
    if (c == '.') c = '-';
    else if (c == ' ') c = '_';
  }
  std::string path;
  AppendBounded(path, folder);
  AppendBounded(path, name);
  AppendBounded(path, ".dmp");
  return path;
}

void CrashHandler::Install(const char* dumpBaseName, bool) {
  size_t n = dumpBaseName ? strnlen(dumpBaseName, sizeof g_baseName - 1) : 0;
  std::memcpy(g_baseName, dumpBaseName ? dumpBaseName : "", n);
  g_baseName[n] = 0;
  std::string path = CrashReportPath(ProgramFolder(), g_baseName);
  plat::CrashReporterSettings s;
  s.reportPath = path.c_str();
  s.messageText = "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[%d]";
  s.messageCaption = "异常警告";
  s.showBox = true;   // where a display exists and the backend is not the test one
  plat::InstallCrashReporter(s);
}
