#include "gui/command_line.h"

namespace {

qsizetype skipBlanks(const QString &text, qsizetype from) {
  while (from < text.size() && text[from] == u' ') ++from;
  return from;
}

}  // namespace

void CXCommandLineInfo::Parse(const QStringList &arguments) {
  for (const QString &argument : arguments) {
    if (!(argument.startsWith(u'-') && ParseParam(argument.mid(1)))) others_.append(argument);
  }
}

bool CXCommandLineInfo::ParseParam(const QString &parameter) {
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
  const qsizetype quote = parameter.indexOf(u'"', start);
  *target = parameter.mid(start, quote < 0 ? -1 : quote - start);
  return true;
}
