// The rich model file over the compound-file and rich-text layers (model_file.h).
#include "ext/richdoc/model_file.h"

#include <string>
#include <utility>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/compound_layout.h"
#include "ext/richdoc/plain_text.h"
#include "ext/richdoc/rtf.h"

namespace richdoc {

// Converts between model contents and the contents stream of a compound file: reading picks rich
// or plain text by the tag and strips it, writing puts the tag in front of the rich text.
Status readModelFile(std::string_view file, ModelContents *contents) {
  *contents = ModelContents{};
  std::string stream;
  Status status = readRootStream(file, kContentsStream, &stream);
  if (!status.ok()) return status;
  // The length is tested first, so reading the tag and skipping its four bytes stay inside the
  // stream.
  if (stream.size() < kMinTaggedContents || layout::readU32(stream, 0) != kDocumentTag) {
    contents->plain = readPlainText(stream);
    return Status{};
  }
  contents->is_rich = true;
  status = readRtf(std::string_view(stream).substr(4), &contents->rich);
  if (!status.ok()) *contents = ModelContents{};
  return status;
}

Status writeModelFile(const RichText &text, std::string *file) {
  std::string stream(4, '\0');
  layout::writeU32(&stream, 0, kDocumentTag);
  stream += writeRtf(text);
  return writeCompoundFile({NamedStream{kContentsStream, std::move(stream)}}, file);
}

}  // namespace richdoc
