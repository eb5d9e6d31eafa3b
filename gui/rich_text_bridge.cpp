/*
 * Converts between a QTextDocument and richdoc::RichText in both directions. On the way out the
 * document is walked block by block and fragment by fragment, and character formats become numbers
 * that point into the font and colour tables of the same RichText, which grow as new entries turn
 * up. On the way in those numbers are looked up again to build Qt formats. Text crosses as code
 * page 1252 bytes both ways.
 */
#include "gui/rich_text_bridge.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "ext/richdoc/codepage1252.h"

namespace {

constexpr int kBoldWeight = 700;

// The table index of a font or colour, added at the end when new.
int fontNumber(richdoc::RichText *text, const QString &family) {
  // Names are compared in code page 1252, the form the table stores. A new font takes the table's
  // size as its number, so after fonts 0 and 1 the next one is 2.
  const std::string name = Cp1252OfText(family);
  for (const richdoc::Font &font : text->fonts) {
    if (font.name == name) return font.number;
  }
  const int number = static_cast<int>(text->fonts.size());
  text->fonts.push_back({number, 0, name});
  return number;
}

int colourIndex(richdoc::RichText *text, const QTextCharFormat &format) {
  if (!format.hasProperty(QTextFormat::ForegroundBrush)) return 0;
  const QColor colour = format.foreground().color();
  const richdoc::Colour wanted{false, static_cast<uint8_t>(colour.red()),
                               static_cast<uint8_t>(colour.green()),
                               static_cast<uint8_t>(colour.blue())};
  // Entry 0 is skipped because it stands for the automatic colour. It must be in the table before
  // the first call, or the first explicit colour would get index 0, the same answer as for no
  // colour.
  for (size_t i = 1; i < text->colours.size(); ++i) {
    if (text->colours[i] == wanted) return static_cast<int>(i);
  }
  text->colours.push_back(wanted);
  return static_cast<int>(text->colours.size() - 1);
}

richdoc::CharFormat formatOf(richdoc::RichText *text, const QTextCharFormat &format,
                             const QFont &defaultFont) {
  // Attributes that the character format leaves unset are filled in from the document's default
  // font.
  const QFont font = format.font().resolve(defaultFont);
  richdoc::CharFormat result;
  result.font = fontNumber(text, font.family());
  result.half_points = qRound(font.pointSizeF() * 2);
  result.colour = colourIndex(text, format);
  result.bold = font.weight() == kBoldWeight;
  result.italic = font.italic();
  result.underline = font.underline();
  result.strike = font.strikeOut();
  return result;
}

QTextCharFormat charFormatOf(const richdoc::RichText &text, const richdoc::CharFormat &format) {
  QTextCharFormat result;
  for (const richdoc::Font &font : text.fonts) {
    if (font.number == format.font) result.setFontFamilies({TextOfCp1252(font.name)});
  }
  result.setFontPointSize(format.half_points / 2.0);
  const auto colour = static_cast<size_t>(format.colour);
  // For the automatic colour or an index outside the table no foreground is set, so a later
  // conversion by colourIndex gives 0 again.
  if (colour < text.colours.size() && !text.colours[colour].automatic) {
    const richdoc::Colour &c = text.colours[colour];
    result.setForeground(QColor(c.red, c.green, c.blue));
  }
  result.setFontWeight(format.bold ? kBoldWeight : QFont::Normal);
  result.setFontItalic(format.italic);
  result.setFontUnderline(format.underline);
  result.setFontStrikeOut(format.strike);
  return result;
}

}  // namespace

std::string Cp1252OfText(const QString &text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  // Decoding to UCS-4 first joins surrogate pairs, so a character outside the basic plane becomes
  // one "?" and not two.
  for (const char32_t character : text.toUcs4()) {
    const char32_t c = character == QChar::ParagraphSeparator ? U'\n' : character;
    const int byte = richdoc::cp1252OfUnicode(c);
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

QString TextOfCp1252(const std::string &bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) {
    // The cast to uint8_t comes first because char may be signed: byte 0x80, the euro sign, must
    // be looked up as 128, not -128.
    text.append(QChar(static_cast<char16_t>(richdoc::unicodeOfCp1252(static_cast<uint8_t>(byte)))));
  }
  return text;
}

richdoc::RichText RichTextOfDocument(const QTextDocument &document) {
  richdoc::RichText text;
  text.colours.push_back(richdoc::Colour{});
  const QFont defaultFont = document.defaultFont();
  // Entered before any run, so the default font has number 0.
  text.default_font = fontNumber(&text, defaultFont.family());
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // A line end takes the format of the character before it, as typing it would.
    QTextCharFormat last = block.charFormat();
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment piece = fragment.fragment();
      last = piece.charFormat();
      text.append(formatOf(&text, last, defaultFont), Cp1252OfText(piece.text()));
    }
    // The last block gets no line end: blocks "a" and "b" give "a\nb", and putting that back makes
    // two blocks again.
    if (block.next().isValid()) text.append(formatOf(&text, last, defaultFont), "\n");
  }
  return text;
}

void PutRichText(const richdoc::RichText &text, QTextDocument *document) {
  document->clear();
  QTextCursor cursor(document);
  for (const richdoc::Run &run : text.runs) {
    // insertText starts a new block at each '\n' of the run.
    cursor.insertText(TextOfCp1252(run.text), charFormatOf(text, run.format));
  }
}
