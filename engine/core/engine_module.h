// Process-wide services of the engine: the module record (the program's
// folder), the work directory with path resolution, and the engine's random
// numbers. UI thread only.
#pragma once

#include <cstdint>
#include <string>

// ---- module record and work directory ------------------------------------------
bool InitModuleInfo(void* module);          // module ignored: the running program is the module
std::string ProgramFolder();                // the running program's folder, ending with '/' ("./" if unknown); any time
void* GetModuleInstance();                  // an opaque non-null handle of the program
const char* GetModuleDirectory();           // the program's folder, ending with '/'
const char* GetWorkDirectory();             // ending with '/', or "" when cleared
// null = the program's folder; "" = cleared; else an existing absolute folder
// (an unusable path changes nothing).
void SetWorkDirectory(const char* path);

// ---- paths ----------------------------------------------------------------------
// Resolves a path against the work directory (native form below). The result
// is a static buffer valid until the next call; with out (260 bytes) it is
// also copied there, cut to fit.
const char* GetFullPath(const char* path, char* out = nullptr);
std::string FullPath(const std::string& path);   // the same, as a value

// The drive-letter algorithm of the original system, kept exactly: drive
// split, separator choice, "." and ".." consumed against the base, separator
// normalisation. An absolute "X:..." path is returned as the same pointer;
// otherwise out (260 bytes) is written and returned.
const char* ResolvePath(const char* path, const char* baseDirectory, char* out);

// The native form: '/' is the separator, a leading '/' is absolute, '\' in the
// input counts as a separator, ".." never climbs above the root.
std::string ResolvePathNative(const std::string& path, const std::string& baseDirectory);

// ---- random numbers (one shared linear congruential generator) -----------------
uint32_t RandomInt(uint32_t lo, uint32_t hi);    // in [lo, hi]; the full range works
float RandomFloat(float lo, float hi);           // in [lo, hi], both ends reachable
void SetRandomSeed(uint32_t seed);
uint32_t GetRandomSeed();
