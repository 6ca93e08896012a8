/*
 * Builds a zip archive in memory. Add prepares an entry's bytes in the order CRC, deflate,
 * encrypt, appends local header, name and body to out_, and keeps an Entry record with the offset.
 * Finish takes out_ over, writes a central header from each kept record and closes with the end
 * record; an entry's two headers agree because both are written from the same Entry. Finish leaves
 * the writer empty but with its password, ready for new entries.
 */
#include "engine/resources/pack_writer.h"

#include "engine/resources/zip_crypto.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t kDosTime = 0x0000;   // 00:00:00
// The year counts from 1980 in bits 9 to 15, the month sits in bits 5 to 8 and the day below: (29
// << 9) | (1 << 5) | 1 = 0x3A21.
constexpr uint16_t kDosDate = 0x3A21;   // 2009-01-01

// Low byte first, as zip stores numbers: 0x0403 goes out as 03 04. Bits above the low 16 are
// dropped.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The fields the local and the central header of an entry share, in order:
// flags, method, time, date, CRC, sizes and the name's length.
template <class Entry>
void PutSharedFields(std::vector<uint8_t>& b, const Entry& e) {
  put16(b, e.flag);
  put16(b, e.method);
  put16(b, kDosTime);
  put16(b, kDosDate);
  put32(b, e.crc);
  put32(b, e.compressed);
  put32(b, e.size);
  put16(b, uint32_t(e.name.size()));
}

bool deflate_raw(const uint8_t* in, size_t size, std::vector<uint8_t>* out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits give a bare deflate stream without zlib header and checksum, the form zip
  // method 8 holds.
  if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound is the worst case for one call, so the single deflate with Z_FINISH below can end
  // the stream without a loop.
  out->resize(deflateBound(&zs, uLong(size)) + 16);
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = uInt(size);
  zs.next_out = out->data();
  zs.avail_out = uInt(out->size());
  int rc = deflate(&zs, Z_FINISH);
  out->resize(zs.total_out);
  deflateEnd(&zs);
  return rc == Z_STREAM_END;
}

}  // namespace

PackWriter::PackWriter(std::string password) : password_(std::move(password)) {}

bool PackWriter::Add(const std::string& name, const std::vector<uint8_t>& data, bool deflate) {
  return Add(name, data.data(), data.size(), deflate);
}

bool PackWriter::Add(const std::string& name, const void* data, size_t size, bool deflate) {
  if (name.empty() || name.size() > 0xFFFF || entries_.size() >= 0xFFFF) return false;
  if (size > 0xFFFFFFF0u || (!data && size)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  Entry e;
  e.name = name;
  for (char& c : e.name)
    if (c == '\\') c = '/';
  e.crc = uint32_t(crc32(0, bytes, uInt(size)));
  e.size = uint32_t(size);
  e.method = deflate ? 8 : 0;
  e.flag = password_.empty() ? 0 : 1;
  std::vector<uint8_t> body;
  if (deflate) {
    if (!deflate_raw(bytes, size, &body)) return false;
  } else {
    body.assign(bytes, bytes + size);
  }
  if (!password_.empty()) {
    res::ZipCipher cipher(password_.c_str());
    std::vector<uint8_t> enc;
    enc.reserve(body.size() + res::kZipCryptHeader);
    // The header's first 11 bytes are filler; deterministic so packs rebuild identically.
    for (size_t i = 0; i + 1 < res::kZipCryptHeader; ++i) enc.push_back(cipher.Encrypt(uint8_t(e.crc >> (i % 4 * 8)) ^ uint8_t(i * 37)));
    // The twelfth header byte is the CRC's high byte; a reader decrypts it to notice a wrong
    // password early.
    enc.push_back(cipher.Encrypt(uint8_t(e.crc >> 24)));
    for (uint8_t b : body) enc.push_back(cipher.Encrypt(b));
    body.swap(enc);
  }
  // 30 is the fixed part of a local header: 4 for the signature, 2 version, 22 shared fields, 2
  // extra length.
  if (out_.size() + body.size() + name.size() + 30 > 0xFFFFFFF0u) return false;
  e.compressed = uint32_t(body.size());
  e.offset = uint32_t(out_.size());
  put32(out_, 0x04034b50);
  put16(out_, 20);
  PutSharedFields(out_, e);
  put16(out_, 0);
  out_.insert(out_.end(), e.name.begin(), e.name.end());
  out_.insert(out_.end(), body.begin(), body.end());
  entries_.push_back(std::move(e));
  return true;
}

std::vector<uint8_t> PackWriter::Finish() {
  std::vector<uint8_t> zip;
  zip.swap(out_);
  const uint32_t cd_offset = uint32_t(zip.size());
  for (const Entry& e : entries_) {
    put32(zip, 0x02014b50);
    put16(zip, 20);
    put16(zip, 20);
    PutSharedFields(zip, e);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 0);
    put32(zip, 0);
    put32(zip, e.offset);
    zip.insert(zip.end(), e.name.begin(), e.name.end());
  }
  const uint32_t cd_size = uint32_t(zip.size()) - cd_offset;
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, uint32_t(entries_.size()));
  put16(zip, uint32_t(entries_.size()));
  put32(zip, cd_size);
  put32(zip, cd_offset);
  put16(zip, 0);
  entries_.clear();
  return zip;
}

bool PackWriter::WriteFile(const char* path) {
  std::vector<uint8_t> zip = Finish();
  if (!path) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(zip.data(), 1, zip.size(), f) == zip.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
