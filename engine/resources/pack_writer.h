// PackWriter: writes zip packs that the file loader reads, with entries stored
// or deflated and optionally encrypted by the traditional zip scheme (what
// `zip -P` writes; it only obscures the contents). For the asset generator and
// test fixtures. Output is deterministic: the same entries give the same bytes.
//
// Layout written: for each entry a local header (signature 0x04034b50) with
// name, then its data (12-byte encryption header first when encrypted); then
// the central directory (0x02014b50 per entry) and the end record (0x06054b50).
// No data descriptors, no zip64: at most 65535 entries and 4 GiB in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PackWriter {
public:
  explicit PackWriter(std::string password = "");    // empty: entries are not encrypted
  // Adds an entry; names use '/' or '\' (stored with '/'). deflate: method 8, else stored.
  bool Add(const std::string& name, const void* data, size_t size, bool deflate = true);
  bool Add(const std::string& name, const std::vector<uint8_t>& data, bool deflate = true);
  std::vector<uint8_t> Finish();                     // the whole archive; the writer starts over
  bool WriteFile(const char* path);                  // Finish() to a file

private:
  struct Entry {
    std::string name;
    uint32_t crc, compressed, size, offset;
    uint16_t method, flag;
  };
  std::string password_;
  std::vector<uint8_t> out_;
  std::vector<Entry> entries_;
};
