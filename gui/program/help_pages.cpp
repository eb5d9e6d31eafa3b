// tarpo_help_pages <folder>: writes the help page of every numbered message into the folder, so
// that the error window's Explain shows each message's text and what to do about it. The engine's
// messages come from its message catalogue (topic = number + 1751), the program's own errors
// from its table (topic = number + 1079); "messages.html" lists them all. The build copies the
// hand-written pages over these afterwards, so that a page written by hand wins.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string_view>

#include "engine/core/message_catalogue.h"
#include "gui/front_end_errors.h"

namespace {

constexpr int kEngineTopicBase = 1751;
constexpr int kLastEngineTopicNumber = 1000;
constexpr int kFrontEndTopicBase = 1079;
constexpr int kFirstFrontEndError = 1001;
constexpr int kLastFrontEndError = 1016;

// What a field of a message's layout stands for, as a reader of the page sees it.
QString fieldPlaceholder(const QString &field) {
  struct Meaning {
    const char *prefix;
    const char *shown;
  };
  static constexpr Meaning kMeanings[] = {
      {"VAR", "variable"},
      {"ROWNAME", "row"},
      {"ROW", "row"},
      {"SET", "set"},
      {"LABEL", "label"},
      {"ATTRELEM", "attribute"},
      {"ATTR", "attribute"},
      {"DATALINE", "data line"},
      {"DATA", "member"},
      {"TX", "text"},
      {"CMDWORD", "command"},
      {"STMTLINE", "line"},
      {"NLINES", "lines"},
      {"PARMRANGE", "range of the parameter"},
      {"ROOTPAIRS", "rows and variables"},
      {"FLUSH", ""},
      {"I", "n"},
      {"N", "n"},
      {"TRUNC", "n"},
      {"CMDWIDTH", "n"},
  };
  for (const Meaning &meaning : kMeanings) {
    if (!field.startsWith(QLatin1String(meaning.prefix))) continue;
    const QString shown = QLatin1String(meaning.shown);
    return shown.isEmpty() ? shown : QStringLiteral("<i>") + shown + QStringLiteral("</i>");
  }
  return QStringLiteral("<i>value</i>");
}

// One line of a layout as the page shows it: the condition of a conditional line dropped (every
// line is shown), the list blank kept, each field replaced by what it stands for.
QString layoutLine(QString line) {
  if (line.startsWith(u'?')) {
    const qsizetype blank = line.indexOf(u' ');
    line = blank < 0 ? QString() : line.mid(blank + 1);
  }
  if (line.startsWith(u'~')) line[0] = u' ';
  QString shown;
  for (qsizetype at = 0; at < line.size();) {
    const qsizetype open = line.indexOf(u'{', at);
    const qsizetype close = open < 0 ? -1 : line.indexOf(u'}', open);
    if (close < 0) {
      shown += line.mid(at).toHtmlEscaped();
      break;
    }
    shown += line.mid(at, open - at).toHtmlEscaped();
    const QString placeholder = fieldPlaceholder(line.mid(open + 1, close - open - 1));
    // A field in fixed columns follows its text without a blank; the placeholder gets one.
    if (!placeholder.isEmpty() && !shown.isEmpty() && !shown.back().isSpace()) shown += u' ';
    shown += placeholder;
    at = close + 1;
  }
  return shown;
}

QString layoutText(const char *layout) {
  QStringList lines;
  for (const QString &line : QString::fromLatin1(layout).split(u'\n')) {
    lines.append(layoutLine(line));
  }
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  return lines.join(u'\n');
}

const char *whatToDo(MessageEnding ending) {
  switch (ending) {
    case MessageEnding::kPosition:
      return "The model did not compile. Below the message the model line is shown with a caret "
             "under the place where the compiler stopped: correct the statement there and solve "
             "again.";
    case MessageEnding::kLine:
      return "Below the message the model line of the statement that failed is shown: correct "
             "that statement or the data it uses, then repeat the command.";
    case MessageEnding::kLibraryText:
      return "The solver library's own explanation follows the message. Check the model and the "
             "solver options it points to, then solve again.";
    case MessageEnding::kCaret:
      return "A caret marks where the input was not understood: correct it and enter it again.";
    case MessageEnding::kPlain:
      break;
  }
  return "Do as the text says: correct the model, its data or the command, then repeat the "
         "command.";
}

QString page(const QString &title, const QString &text, const char *advice) {
  return QStringLiteral(
             "<html><head><title>%1</title></head><body>\n<h2>%1</h2>\n<pre>%2</pre>\n"
             "<h3>What to do</h3>\n<p>%3</p>\n"
             "<p><a href=\"messages.html\">All messages</a> | "
             "<a href=\"1002.html\">Contents</a></p>\n</body></html>\n")
      .arg(title.toHtmlEscaped(), text, QString::fromLatin1(advice));
}

bool write(const QDir &folder, const QString &name, const QString &html) {
  QFile file(folder.filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(html.toUtf8()) >= 0;
}

// The first line of a page's text, for the list of messages.
QString firstLine(const QString &text) {
  for (const QString &line : text.split(u'\n')) {
    if (!line.trimmed().isEmpty()) return line.trimmed();
  }
  return QString();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarpo_help_pages <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  QString list;
  for (const MessageEntry &entry : messageCatalogue()) {
    if (entry.number > kLastEngineTopicNumber) continue;
    const QString text = layoutText(entry.layout);
    const int topic = entry.number + kEngineTopicBase;
    const QString title = QStringLiteral("Message %1").arg(entry.number);
    if (!write(folder, QStringLiteral("%1.html").arg(topic),
               page(title, text, whatToDo(entry.ending)))) {
      return 1;
    }
    list += QStringLiteral("<li><a href=\"%1.html\">%2</a> %3</li>\n")
                .arg(topic)
                .arg(entry.number)
                .arg(firstLine(text));
  }
  for (int number = kFirstFrontEndError; number <= kLastFrontEndError; ++number) {
    const QString text = FrontEndErrorText(number, QStringLiteral("<i>name</i>"));
    const int topic = number + kFrontEndTopicBase;
    const QString shown = text.toHtmlEscaped().replace(QStringLiteral("&lt;i&gt;name&lt;/i&gt;"),
                                                       QStringLiteral("<i>name</i>"));
    const QString title = QStringLiteral("Error %1").arg(number);
    if (!write(folder, QStringLiteral("%1.html").arg(topic),
               page(title, shown,
                    "The program could not complete the request: do as the text says, then "
                    "repeat the command."))) {
      return 1;
    }
    list += QStringLiteral("<li><a href=\"%1.html\">%2</a> %3</li>\n")
                .arg(topic)
                .arg(number)
                .arg(firstLine(shown));
  }
  const QString index =
      QStringLiteral(
          "<html><head><title>Messages</title></head><body>\n<h2>Messages</h2>\n"
          "<p>Every numbered message of the engine and of the program, with its text "
          "and what to do about it.</p>\n<ul>\n%1</ul>\n"
          "<p><a href=\"1002.html\">Contents</a></p>\n</body></html>\n")
          .arg(list);
  return write(folder, QStringLiteral("messages.html"), index) ? 0 : 1;
}
