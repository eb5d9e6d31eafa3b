// The editor's text and the rich model file's text (ext/richdoc): a QTextDocument's characters
// and character formats as code page 1252 runs with a font and a colour table, and back. A
// character of no explicit colour is the automatic colour (colour table entry 0); a character the
// code page lacks becomes "?".
#ifndef GUI_RICH_TEXT_BRIDGE_H
#define GUI_RICH_TEXT_BRIDGE_H

#include <QString>
#include <string>

#include "ext/richdoc/rich_text.h"

class QTextDocument;

// The document's text and formats as rich text.
richdoc::RichText RichTextOfDocument(const QTextDocument &document);
// Replaces the document's text by `text` with its formats.
void PutRichText(const richdoc::RichText &text, QTextDocument *document);

// Code page 1252 bytes and the editor's characters ('\n' ends a line either way).
std::string Cp1252OfText(const QString &text);
QString TextOfCp1252(const std::string &bytes);

#endif
