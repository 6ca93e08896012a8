// ReadWholeFile: the engine's one reader of a whole file from disk, for the
// file loader's loose files, the documents and the handle API's plain reads.
#pragma once

#include <cstdint>

// The file by its name as given (a relative name from the current folder), in
// a malloc'd buffer that the caller frees (never null on success, also for an
// empty file), its length in *size. Null when the file cannot be opened
// (*opened false), or when it is not a regular file, is 4 GiB or larger or
// cannot be read whole (*opened true). Any thread.
void* ReadWholeFile(const char* name, uint32_t* size, bool* opened = nullptr);
