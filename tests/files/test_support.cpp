/*
 * Gives the file tests a disposable folder, simple file access and zip archives built in memory.
 * The zip writer goes through the entries once and fills two buffers side by side, the local
 * records and the central directory, then joins them and adds the end record. Its timestamps and
 * encryption header bytes are fixed, so the same entries give the same archive.
 */
#include "tests/files/test_support.h"

#include "engine/resources/zip_crypto.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace files_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  char tmpl[] = "/tmp/files_test_XXXXXX";
  // mkdtemp replaces the X characters in place, so the template has to be a writable array. If it
  // fails, path_ becomes plain "/tmp/".
  char* p = mkdtemp(tmpl);
  path_ = std::string(p ? p : "/tmp") + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // "/tmp/" is 5 characters long, so this test keeps the fallback path from wiping the shared
  // folder. The error_code form avoids throwing from a destructor.
  if (path_.size() > 5) fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const { write(name, to_bytes(text)); }

void TempDir::write(const std::string& name, const Bytes& bytes) const {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TempDir::mkdir(const std::string& name) const { fs::create_directories(fs::path(path_) / name); }

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses stop this from being parsed as a function declaration. A file that
  // cannot be opened gives an empty result, just like an empty file.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes to_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns the raw status of system(), in which 0 means success; on Linux an exit code of 1 comes
// back as 256.
int run(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

namespace {

void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x04034b50 is written as 50 4B 03 04.
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

Bytes deflate_raw(const Bytes& in) {
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  // Negative window bits give a bare deflate stream without the zlib header and checksum, as zip
  // method 8 requires.
  deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Sized for the worst case, so the single Z_FINISH call below can complete without a loop.
  Bytes out(deflateBound(&zs, uLong(in.size())) + 16);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

Bytes make_zip(const std::vector<ZipEntry>& entries) {
  const uint16_t dos_time = 0x6B2A, dos_date = 0x5A93;
  Bytes zip, central;
  for (const ZipEntry& e : entries) {
    uint32_t crc = uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
    Bytes body = e.method == 8 ? deflate_raw(e.data) : e.data;
    uint16_t flag = 0;
    if (!e.password.empty()) {
      flag |= 1;
      if (e.descriptor) flag |= 8;
      // One cipher runs through the header, the check byte and the body in that order. Its state
      // moves on with each byte, so reordering these steps would make the entry unreadable.
      res::ZipCipher cipher(e.password.c_str());
      Bytes enc;
      // The last of the 12 header bytes lets a reader test the password early: 0x6B from the time
      // with a descriptor, otherwise the top byte of the true CRC, even when lie_crc is set.
      uint8_t check = e.descriptor ? uint8_t(dos_time >> 8) : uint8_t(crc >> 24);
      for (int i = 0; i < 11; ++i) enc.push_back(cipher.Encrypt(uint8_t(0x5A + 7 * i)));
      enc.push_back(cipher.Encrypt(check));
      if (e.corrupt_header) enc[11] ^= 0x40;
      for (uint8_t b : body) enc.push_back(cipher.Encrypt(b));
      body = enc;
    }
    // Any value from 0 up counts as a lie, so a false size of 0 is possible. The compressed size
    // includes the 12 encryption bytes.
    uint32_t hcrc = e.lie_crc >= 0 ? uint32_t(e.lie_crc) : crc;
    uint32_t usize = e.lie_size >= 0 ? uint32_t(e.lie_size) : uint32_t(e.data.size());
    uint32_t csize = e.lie_compressed >= 0 ? uint32_t(e.lie_compressed) : uint32_t(body.size());
    // Taken before the local header is appended, because the central record must point at that
    // header's first byte.
    uint32_t offset = uint32_t(zip.size());

    put32(zip, 0x04034b50);
    put16(zip, 20);
    put16(zip, flag);
    put16(zip, uint16_t(e.method));
    put16(zip, dos_time);
    put16(zip, dos_date);
    put32(zip, hcrc);
    put32(zip, csize);
    put32(zip, usize);
    put16(zip, uint16_t(e.name.size()));
    put16(zip, 0);
    zip.insert(zip.end(), e.name.begin(), e.name.end());
    zip.insert(zip.end(), body.begin(), body.end());
    if (e.descriptor) {
      put32(zip, 0x08074b50);
      put32(zip, hcrc);
      put32(zip, csize);
      put32(zip, usize);
    }

    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, flag);
    put16(central, uint16_t(e.method));
    put16(central, dos_time);
    put16(central, dos_date);
    put32(central, hcrc);
    put32(central, csize);
    put32(central, usize);
    put16(central, uint16_t(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central.insert(central.end(), e.name.begin(), e.name.end());
  }
  // The directory's start has to be noted before it is appended.
  uint32_t cd_offset = uint32_t(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, uint16_t(entries.size()));
  put16(zip, uint16_t(entries.size()));
  put32(zip, uint32_t(central.size()));
  put32(zip, cd_offset);
  put16(zip, 0);
  return zip;
}

}  // namespace files_test

// fontconfig keeps its configuration for the life of the process; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
