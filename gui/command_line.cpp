/*
 * Sorts the arguments in one pass: each one starting with "-" is offered to the switch parser,
 * which may also use up the argument after it, and whatever it declines is kept in order, the
 * first without a dash also becoming the file to open.
 */
#include "gui/command_line.h"

namespace {

qsizetype skipBlanks(const QString &text, qsizetype from) {
  while (from < text.size() && text[from] == u' ') ++from;
  return from;
}

}  // namespace

void CXCommandLineInfo::Parse(const QStringList &arguments) {
  for (qsizetype k = 0; k < arguments.size(); ++k) {
    const QString &argument = arguments[k];
    const QString *next = k + 1 < arguments.size() ? &arguments[k + 1] : nullptr;
    bool usedNext = false;
    if (argument.startsWith(u'-') && ParseParam(argument.mid(1), next, &usedNext)) {
      if (usedNext) ++k;
      continue;
    }
    others_.append(argument);
    if (fileToOpen_.isEmpty() && !argument.startsWith(u'-')) fileToOpen_ = argument;
  }
}

bool CXCommandLineInfo::ParseParam(const QString &parameter, const QString *next, bool *usedNext) {
  const qsizetype letter = skipBlanks(parameter, 0);
  if (letter >= parameter.size()) return false;
  QString *target = nullptr;
  switch (parameter[letter].toLower().unicode()) {
    case u'o':
      target = &modelFile_;
      break;
    case u'l':
      target = &logFile_;
      break;
    case u't':
      target = &takeFile_;
      break;
    default:
      return false;
  }
  const qsizetype start = skipBlanks(parameter, letter + 1);
  // For "-o" followed by "model.tpo" nothing is left after the letter, so the next argument is the
  // value; for "-o" followed by "-l" the value becomes empty.
  if (start >= parameter.size() && next && !next->startsWith(u'-')) {
    *target = *next;
    *usedNext = true;
    return true;
  }
  const qsizetype quote = parameter.indexOf(u'"', start);
  *target = parameter.mid(start, quote < 0 ? -1 : quote - start);
  return true;
}
