// The model cipher over libsodium (see model_cipher.h).
//
// The enciphered text is the upper-case hexadecimal form (two characters a byte, high half
// first) of these bytes:
//   byte 1            format version, 1;
//   bytes 2 to 17     the salt of the password hash, random for every text;
//   bytes 18 to 41    the nonce of the cipher, random for every text;
//   then              the authentication tag (16 bytes) and the enciphered plain text (as many
//                     bytes as the plain text), as crypto_secretbox_easy writes them;
//   last 16 bytes     an unkeyed BLAKE2b hash of all bytes before it.
// The key of version 1 is crypto_pwhash (Argon2id 1.3) of the password and the salt at the
// library's interactive limits, 32 bytes. The cipher is XSalsa20 with Poly1305: a text
// enciphered under another password, or altered in any byte, fails its tag. The closing hash
// tells a damaged file from a wrong password.
#include "engine/io/model_cipher.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned char kVersion = 1;
constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kTagBytes = crypto_secretbox_MACBYTES;
constexpr size_t kCheckBytes = 16;
constexpr size_t kHeaderBytes = 1 + kSaltBytes + kNonceBytes;
constexpr size_t kOverheadBytes = kHeaderBytes + kTagBytes + kCheckBytes;
// The hidden-model writer allows 256 characters of overhead beyond twice the plain text.
static_assert(2 * kOverheadBytes <= 256);

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool libraryReady() {
  return sodium_init() >= 0;
}

// A buffer that is wiped when it goes.
struct SecretBytes {
  explicit SecretBytes(size_t size) : bytes(size) {}
  ~SecretBytes() { wipeSecret(bytes.data(), bytes.size()); }
  SecretBytes(const SecretBytes &) = delete;
  SecretBytes &operator=(const SecretBytes &) = delete;
  std::vector<unsigned char> bytes;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a hexadecimal text; false for an odd length or another character.
bool decodeHex(const char *text, int32_t length, std::vector<unsigned char> &bytes) {
  if (length < 0 || length % 2 != 0) return false;
  bytes.resize(static_cast<size_t>(length) / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(text[2 * i]);
    const int low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

void encodeHex(const unsigned char *bytes, size_t count, char *text) {
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kHexDigits[bytes[i] >> 4];
    text[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
}

void checkHash(const unsigned char *bytes, size_t count, unsigned char *hash) {
  crypto_generichash(hash, kCheckBytes, bytes, count, nullptr, 0);
}

// The bytes of a well-formed text of this format, or an empty vector.
std::vector<unsigned char> wellFormedBytes(const char *input, int32_t length) {
  std::vector<unsigned char> bytes;
  if (!decodeHex(input, length, bytes) || bytes.size() < kOverheadBytes || bytes[0] != kVersion) {
    return {};
  }
  unsigned char hash[kCheckBytes];
  const size_t body = bytes.size() - kCheckBytes;
  checkHash(bytes.data(), body, hash);
  if (sodium_memcmp(hash, bytes.data() + body, kCheckBytes) != 0) return {};
  return bytes;
}

bool deriveKey(const char *password, int32_t length, const unsigned char *salt,
               unsigned char *key) {
  return crypto_pwhash(key, crypto_secretbox_KEYBYTES, password,
                       static_cast<unsigned long long>(length), salt,
                       crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

int64_t encipheredLength(int64_t plain_length) {
  return 2 * (plain_length + static_cast<int64_t>(kOverheadBytes));
}

int32_t MODELCIPHER(const char *input, char *output, const char *password,
                    const int32_t *input_length, int32_t *output_length,
                    const int32_t *password_length) {
  const int32_t n = *input_length;
  if (n < 0 || *password_length < 0 || !libraryReady() || encipheredLength(n) > *output_length) {
    return kCipherFailed;
  }
  std::vector<unsigned char> bytes(kOverheadBytes + static_cast<size_t>(n));
  bytes[0] = kVersion;
  unsigned char *salt = bytes.data() + 1;
  unsigned char *nonce = salt + kSaltBytes;
  randombytes_buf(salt, kSaltBytes);
  randombytes_buf(nonce, kNonceBytes);
  SecretBytes key(crypto_secretbox_KEYBYTES);
  if (!deriveKey(password, *password_length, salt, key.bytes.data())) return kCipherFailed;
  unsigned char *box = bytes.data() + kHeaderBytes;
  crypto_secretbox_easy(box, reinterpret_cast<const unsigned char *>(input),
                        static_cast<unsigned long long>(n), nonce, key.bytes.data());
  const size_t body = bytes.size() - kCheckBytes;
  checkHash(bytes.data(), body, bytes.data() + body);
  encodeHex(bytes.data(), bytes.size(), output);
  *output_length = static_cast<int32_t>(2 * bytes.size());
  return kCipherDone;
}

int32_t MODELDECIPHER(const char *input, char *output, const char *password,
                      const int32_t *input_length, int32_t *output_length,
                      const int32_t *password_length) {
  if (!libraryReady()) return kCipherFailed;
  const std::vector<unsigned char> bytes = wellFormedBytes(input, *input_length);
  if (bytes.empty()) return kCipherMalformed;
  const size_t plain = bytes.size() - kOverheadBytes;
  if (*password_length < 0 || static_cast<int64_t>(plain) > *output_length) return kCipherFailed;
  const unsigned char *salt = bytes.data() + 1;
  const unsigned char *nonce = salt + kSaltBytes;
  SecretBytes key(crypto_secretbox_KEYBYTES);
  if (!deriveKey(password, *password_length, salt, key.bytes.data())) return kCipherFailed;
  SecretBytes text(std::max<size_t>(plain, 1));
  if (crypto_secretbox_open_easy(text.bytes.data(), bytes.data() + kHeaderBytes, kTagBytes + plain,
                                 nonce, key.bytes.data()) != 0) {
    return kCipherWrongPassword;
  }
  std::copy_n(text.bytes.begin(), plain, output);
  *output_length = static_cast<int32_t>(plain);
  return kCipherDone;
}

void wipeSecret(void *data, size_t size) {
  if (data != nullptr && size > 0) sodium_memzero(data, size);
}
