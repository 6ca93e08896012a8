// A file that one process writes at a time, such as a log: several copies of
// the program started from one folder must not overwrite each other's file.
// Part of the bottom library.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

// Opens path for writing, made when missing and emptied when not, under an
// advisory lock that lasts as long as the file is open (and no longer than
// the process). A file another open holds is left as it is: null, with
// *inUse true. Null with *inUse false (errno says why) when the file cannot
// be opened at all. A file system without such locks opens the file unlocked.
// The descriptor is not inherited by programs the process starts.
FILE* OpenOwnFile(const std::string& path, bool* inUse);

}  // namespace plat
