// The start from the lobby: the 660-byte start record the lobby leaves in a
// named shared block, the link that reads it, and the split of a one-string
// command line into tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The start record, decoded field by field from its little-endian layout.
// Texts are read up to their first zero or the end of their field.
struct LobbyRecord {
  static constexpr uint32_t kSize = 660;
  // Field offsets and sizes.
  static constexpr size_t kSizeAt = 0, kHostAt = 8, kPortAt = 40, kValueAt = 72, kIdHighAt = 76, kIdLowAt = 80,
                          kEnterTextAt = 84, kTitleAt = 404, kRoomNameAt = 532;
  static constexpr size_t kHostSize = 32, kPortSize = 32, kEnterTextSize = 32, kTitleSize = 128,
                          kRoomNameSize = 128;

  uint32_t size = 0;
  std::string host;
  std::string port;
  uint32_t value = 0;             // passed on as the last field of the enter request
  uint32_t idHigh = 0;
  uint32_t idLow = 0;
  uint8_t enterText[kEnterTextSize] = {};   // a credential: sent as it is, never logged
  std::string title;
  std::string roomName;

  // Decodes a record; false (and the record untouched) unless len is 660.
  static bool Read(const uint8_t* in, size_t len, LobbyRecord* out);
  // Encodes into 660 bytes (texts cut to their fields, zero-filled).
  void Write(uint8_t* out) const;
};

// The tokens of a command line: only the blank separates; inside double
// quotes blanks are kept and a tilde makes a following quote or tilde
// literal. No empty tokens.
std::deque<std::string> SplitCommandLine(const char* line);

// The process's command line as tokens (token 0 the program, token 1 the
// start block's name), set once by main.
void SetProcessCommandLine(std::deque<std::string> tokens);
const std::deque<std::string>& ProcessCommandLine();

// Why the start from the command line (GameFrame::StartFromCommandLine)
// failed, for the person at the terminal; empty while none failed.
struct StartFailure {
  bool wrongArgument = false;   // the arguments name no start block that can be read
  std::string text;             // a sentence without its full stop
};
void NoteStartFailure(StartFailure failure);
const StartFailure& LastStartFailure();

// The lobby's shared-block interface through the platform layer.
class LobbyLink {
 public:
  LobbyLink() = default;
  ~LobbyLink() { Unload(); }
  LobbyLink(const LobbyLink&) = delete;
  LobbyLink& operator=(const LobbyLink&) = delete;

  // There is no library to load here: the block interface is built in.
  // Always true; the path is not used.
  bool Load(const char* path);
  // Opens the block, which must hold exactly 660 bytes, and copies it.
  // A name that is not a plain block name is refused before it is used.
  // When it fails, *problem (if given) says what was wrong, as a sentence.
  bool ReadRecord(const char* name, std::string* problem = nullptr);
  bool CopyRecordOut(LobbyRecord* out) const;
  const uint8_t* RawRecord() const { return record_; }
  void Unload();
  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
  bool haveRecord_ = false;
  uint8_t record_[LobbyRecord::kSize] = {};
};
