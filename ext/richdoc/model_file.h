// The rich model file: a compound file (compound_file.h) whose root storage holds the stream
// "Contents":
//   0  4  the document tag 101356, 32-bit little-endian
//   4  -  the editor's text as rich text (rtf.h)
// A contents stream shorter than 16 bytes, or one without the tag, is not refused: it is the
// model as plain text (plain_text.h, readPlainText). Embedded objects, which other programs keep
// in storages of the same file, are not read and not written.
#ifndef EXT_RICHDOC_MODEL_FILE_H
#define EXT_RICHDOC_MODEL_FILE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "ext/richdoc/rich_text.h"
#include "ext/richdoc/status.h"

namespace richdoc {

constexpr uint32_t kDocumentTag = 101356;
constexpr char kContentsStream[] = "Contents";
// A contents stream shorter than this is text even when it starts with the tag.
constexpr size_t kMinTaggedContents = 16;

struct ModelContents {
  bool is_rich = false;  // the contents carried the tag: the model is `rich`
  RichText rich;
  std::string plain;  // otherwise the contents as text, without listing prefixes
};

// Reads the rich model file `file` into `contents` (out). Returns the compound file's failures
// (compound_file.h; kNoSuchStream without a contents stream) and the rich text's (rtf.h).
Status readModelFile(std::string_view file, ModelContents *contents);

// Writes into `file` (out) the rich model file of `text`.
Status writeModelFile(const RichText &text, std::string *file);

}  // namespace richdoc

#endif
