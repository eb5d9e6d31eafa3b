/*
 * Turns a filter string into Qt's name filters, shows them in Qt's own file dialog and keeps the
 * typed name's extension in step with the chosen type. The constructor stores the converted
 * filters, whose order gives the 1-based index handed in and out. When the type changes, the
 * pattern is cut back out of the filter's text and applied to the name field.
 */
#include "gui/file_dialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "gui/gui_helpers.h"

namespace {

// The pattern inside "Description (pattern)".
QString patternOf(const QString &nameFilter) {
  // The last pair of parentheses counts, so "Text (old) (*.txt)" gives "*.txt".
  const qsizetype open = nameFilter.lastIndexOf(u'(');
  const qsizetype close = nameFilter.lastIndexOf(u')');
  return open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : QString();
}

}  // namespace

QStringList qtNameFilters(const QString &filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*.*)"; the empty description
  // after them ends the loop. A last part without a partner is ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    const QString description = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(u';', u' ');
    filters.append(description.contains(pattern)
                       ? description
                       : description + QStringLiteral(" (") + pattern + u')');
  }
  return filters;
}

QString followedFileName(const QString &name, const QString &pattern) {
  if (!pattern.startsWith(QStringLiteral("*.")) || pattern == QStringLiteral("*.*")) return name;
  const QString extension = pattern.mid(1);
  // The length limit also turns away lists of patterns: "*.c *.h" leaves ".c *.h", 6 characters.
  if (extension.size() >= 5 || name.isEmpty() || name.contains(u'"') || name.contains(u'\'')) {
    return name;
  }
  // Only the part after the last slash is looked at, so a dot in a folder's name is not taken for
  // an extension. Names such as "data", ".data" and "data." stay as they are.
  const QString file = name.mid(name.lastIndexOf(u'/') + 1);
  const qsizetype dot = file.lastIndexOf(u'.');
  if (dot <= 0 || dot == file.size() - 1) return name;
  QString followed = name;
  ReplaceExtension(&followed, extension);
  return followed;
}

CFileDialog2::CFileDialog2(bool open, const QString &title, const QString &path,
                           const QString &defaultExtension, const QString &filter, int filterIndex,
                           QWidget *parent)
    : QFileDialog(parent, title), nameFilters_(qtNameFilters(filter)) {
  setObjectName(QStringLiteral("fileDialog"));
  // The extra row, the help button and the name field are reached through Qt's own widgets, which
  // a native dialog does not have.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setDefaultSuffix(defaultExtension);
  setNameFilters(nameFilters_);
  if (filterIndex >= 1 && filterIndex <= nameFilters_.size()) {
    selectNameFilter(nameFilters_[filterIndex - 1]);
  }
  if (!path.isEmpty()) selectFile(path);
  // Connected last, so that setting the first filter and path cannot change the given name.
  connect(this, &QFileDialog::filterSelected, this, &CFileDialog2::followFileType);
}

// Gives 0 when the selected filter is not in the list.
int CFileDialog2::chosenFilterIndex() const {
  return static_cast<int>(nameFilters_.indexOf(selectedNameFilter())) + 1;
}

void CFileDialog2::addExtraRow(QWidget *controls) {
  if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
    grid->addWidget(controls, grid->rowCount(), 0, 1, grid->columnCount());
  }
}

void CFileDialog2::addHelp(std::function<void()> showHelp) {
  auto *shortcut = new QAction(this);
  shortcut->setShortcut(QKeySequence::HelpContents);
  connect(shortcut, &QAction::triggered, this, showHelp);
  addAction(shortcut);
  if (auto *buttons = findChild<QDialogButtonBox *>()) {
    QPushButton *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    // Keeps Enter in the dialog from opening the help.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, showHelp);
  }
}

void CFileDialog2::followFileType(const QString &nameFilter) {
  // "fileNameEdit" is the object name Qt gives its own line edit; if it is not found, the name
  // simply does not follow.
  auto *nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  if (!nameField) return;
  const QString followed = followedFileName(nameField->text(), patternOf(nameFilter));
  if (followed != nameField->text()) nameField->setText(followed);
}
