#include "gui/options_sheet.h"

#include <QDialog>

int RunOptionsSheet(QWidget *parent, const OptionsSheetContext &context) {
  if (!context.state || !context.savedOptions) return QDialog::Rejected;
  QDialog sheet(parent);
  sheet.setWindowTitle(QStringLiteral("Tarpo Options"));
  return sheet.exec();
}
