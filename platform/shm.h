// Named shared blocks: the four operations through which the lobby hands the
// client its start record. A block is a POSIX shared-memory object named
// "/" + name. Handles are small integers; -1 means failure. UI thread only.
//
// A name is accepted only when it is 1..(NAME_MAX-1) characters of
// [A-Za-z0-9._-] and not "." or "..": it comes from the command line and must
// not reach shm_open as a path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::shm {

bool IsValidName(const char* name);

// Creates a block of `size` zero bytes, readable and writable by its owner;
// fails when a block of that name exists. The third argument is unused.
int Create(const char* name, uint32_t size, uint32_t reserved);
int Open(const char* name);               // read-only; -1 when no such block
uint32_t GetSize(int handle);             // 0 for an unknown handle
const uint8_t* GetData(int handle);       // null for an unknown handle or an empty block
uint8_t* GetWritableData(int handle);     // only for a block made by Create
bool Close(int handle);                   // unmaps and forgets the handle
bool Remove(const char* name);            // unlinks the name (the creator's clean-up)

}  // namespace plat::shm
