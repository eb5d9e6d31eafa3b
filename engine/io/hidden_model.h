// Hidden model files: the model text written in enciphered form by SAVE while the model is
// hidden (HIDESAVE), and read back by HMODEL and HEXT (DECODE2, called by the model text entry).
//
// A hidden model file is a plain text file of three parts:
//   1. the line "HMODEL2:";
//   2. the enciphered text (model_cipher.h) in lines of exactly 80 characters, the last one
//      shorter, each character one of "0"-"9" and "A"-"F";
//   3. the line "END".
// The plain text that is enciphered is every model line followed by a carriage return (13).
// Replaying the file with TAKE runs HMODEL2:, whose entry reads the hexadecimal lines up to END
// and then asks for the password ("Password? "), unless the lines extend a model that is hidden
// already, whose password they must have been enciphered with.
#ifndef ENGINE_IO_HIDDEN_MODEL_H
#define ENGINE_IO_HIDDEN_MODEL_H

#include <cstdint>

#include "engine/core/tpotype.h"

// HIDESAVE statuses.
enum HideSaveStatus : int32_t {
  kHideSaved = 0,
  kHideNoMemory = 1,  // out of memory, or the cipher failed
  kHideTooShort = 2,  // the model text has 64 characters or fewer
  kHideWriteFailed = 3,
};

// Writes the model text in hidden form to OUTUNIT (an open file), enciphered under the first
// *password_length characters of password.
void HIDESAVE(WORKAREA *work, TPOTYPE *tpo, const char *password, const int32_t *password_length,
              int32_t *status);

// DECODE2 statuses.
enum Decode2Status : int32_t {
  kDecodeDone = 0,
  kDecodeNoMemory = 1,   // out of memory, or the cipher failed
  kDecodeMalformed = 3,  // the enciphered lines are damaged or not of this format
  kDecodeWrongPassword = 4,
  kDecodeNoPassword = 5,  // the question for the password got no answer
};

// Replaces the enciphered lines *first to NLINES of the model text by the lines they hold. With
// *password_length > 0 the lines are deciphered with that password (password, blank padded to
// 56); with 0 the user is asked for it, and on success it comes back in password (blank padded)
// and *password_length. Whatever the status, the enciphered lines leave the model text; on a
// failure nothing of the hidden text enters it.
void DECODE2(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, char *password,
             int32_t *password_length, int32_t *status);

#endif
