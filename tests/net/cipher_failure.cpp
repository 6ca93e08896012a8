#include "tests/net/cipher_failure.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <atomic>

namespace nettest {
namespace {
std::atomic<bool> g_fail{false};
}
void FailCipherCalls(bool fail) { g_fail = fail; }
}  // namespace nettest

// The program's own definition takes the place of the shared library's; the
// real one is found behind it.
extern "C" int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in,
                                int inl) {
  using Fn = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "EVP_EncryptUpdate"));
  if (nettest::g_fail || !real) return 0;
  return real(ctx, out, outl, in, inl);
}
