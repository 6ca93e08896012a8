// The program's own crash reports: installed second at start, before
// anything else can fail; a crash writes a text report beside the program,
// tells the user and ends the process with a non-zero status.
#pragma once

#include <string>

// folder (ending in a separator, or empty) + baseName with '.' made '-' and
// ' ' made '_' + ".dmp"; each part bounded as a 260-byte path is.
std::string CrashReportPath(const std::string& folder, const char* baseName);

struct CrashHandler {
  // Installs the handlers with the report at CrashReportPath(the program's
  // folder, dumpBaseName). It needs nothing of the platform layer, so the
  // program calls it first, before the platform starts or the arguments are
  // read. showErrors is kept for the start-up order's call and shows
  // nothing: no helper library is checked here.
  static void Install(const char* dumpBaseName, bool showErrors);
};
