// Makes the cipher's OpenSSL calls of this test program fail while set, so a
// test can show what the session does with a body it cannot decipher. Every
// other call goes to the library unchanged.
#pragma once

namespace nettest {
void FailCipherCalls(bool fail);
}  // namespace nettest
