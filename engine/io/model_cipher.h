// The model cipher of hidden models: the plain model text, enciphered under a key derived from
// the hide password, written as upper-case hexadecimal text, and its inverse. A hidden model can
// be neither read nor altered without its password: the key comes from a memory-hard password
// hash with a random salt, and the cipher authenticates what it enciphers. The password itself is
// never stored in the enciphered text.
//
// This is the only engine file that talks to the cryptography library; the layout of the
// enciphered text is described at the top of model_cipher.cpp.
//
// Results of both routines: 0 done; 1 failure (output buffer too small, out of memory, the
// library could not start); 3 the input is not enciphered text of this format (odd length,
// characters other than "0"-"9" and "A"-"F", an unknown version, too short, or damaged);
// 4 the password is not the one the text was enciphered with (or the text was altered). No
// routine returns 2 (ask again with a longer input), which the inverse of an older cipher used.
#ifndef ENGINE_IO_MODEL_CIPHER_H
#define ENGINE_IO_MODEL_CIPHER_H

#include <cstddef>
#include <cstdint>

enum CipherResult : int32_t {
  kCipherDone = 0,
  kCipherFailed = 1,
  kCipherMalformed = 3,
  kCipherWrongPassword = 4,
};

// The characters the enciphered form of a plain text of n characters takes.
int64_t encipheredLength(int64_t plain_length);

// Enciphers *input_length characters of input under the first *password_length characters of
// password. *output_length holds the capacity of output on entry and the number of characters
// written on return (upper-case hexadecimal, no terminator).
int32_t MODELCIPHER(const char *input, char *output, const char *password,
                    const int32_t *input_length, int32_t *output_length,
                    const int32_t *password_length);
// The inverse: deciphers *input_length hexadecimal characters with the password into output
// (capacity *output_length on entry, characters written on return).
int32_t MODELDECIPHER(const char *input, char *output, const char *password,
                      const int32_t *input_length, int32_t *output_length,
                      const int32_t *password_length);

// Overwrites memory that held a password or a plain hidden text so that the compiler cannot drop
// the write.
void wipeSecret(void *data, size_t size);

#endif
