/*
 * Looks up a numbered error's text and shows it through the application object; without that
 * object nothing is shown.
 */
#include "gui/front_end_errors.h"

#include "gui/tarpo_app.h"

void ReportFrontEndError(int number, const QString &detail) {
  if (CTARPOApp *app = CTARPOApp::instance()) {
    app->ShowErrorBox(number, FrontEndErrorText(number, detail));
  }
}
