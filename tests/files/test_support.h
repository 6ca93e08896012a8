// Helpers for the file tests: a temporary folder, small file writers and a zip
// writer that can also write lying archives (sizes, CRCs, encryption).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under /tmp, removed with everything in it at destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }     // ends with '/'
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& text) const;   // makes the folders
  void write(const std::string& name, const Bytes& bytes) const;
  void mkdir(const std::string& name) const;

private:
  std::string path_;
};

Bytes read_file(const std::string& path);
Bytes to_bytes(const std::string& s);
int run(const std::string& command);                      // system(), quiet

// One entry for write_zip. The lie_* fields, when set, replace the true values
// in both the local and the central header.
struct ZipEntry {
  std::string name;
  Bytes data;
  int method = 8;                     // 0 stored, 8 deflated, anything else as given
  std::string password;               // non-empty: traditional encryption
  bool descriptor = false;            // flag bit 3 (the check byte is then the time's high byte)
  int64_t lie_crc = -1;
  int64_t lie_size = -1;              // uncompressed size
  int64_t lie_compressed = -1;
  bool corrupt_header = false;        // flips a bit in the 12-byte encryption header
};
Bytes make_zip(const std::vector<ZipEntry>& entries);

}  // namespace files_test
