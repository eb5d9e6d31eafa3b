/*
 * Holds a table of function templates grouped by subject and builds from it a submenu of the menu
 * that holds Paste Special. The same table serves twice: the menu builder walks it for titles,
 * item texts and command numbers, and the insertion step looks a template up again by number.
 * Choosing an item passes its number to the frame's OnCommand, and the code that inserts the
 * template is registered with the frame under that same number. The table is the only data kept
 * here; the document to write to is asked for at the time of each insertion.
 */
#include "gui/paste_function.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "gui/command_ids.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/text_document.h"
#include "gui/text_view.h"

// The order of groups and items here is the order shown in the menu. An entry of {0, nullptr}
// stands for a separator: the null text marks it, and its 0 is never registered as a command. The
// item text is both the label and what gets inserted, so a change to its spacing or punctuation
// changes what lands in the model.
const std::vector<PasteFunctionMenu> &PasteFunctionMenus() {
  // Built on the first call and kept until the program ends, so the returned reference and the
  // text pointers in it stay valid for callers that hold on to them.
  static const std::vector<PasteFunctionMenu> menus = {
      {"External Files",
       {
           {32788, "@FILE( 'file')"},
           {32871, "@ODBC( 'datasource', 'table', 'col1'[, ..., 'coln'])"},
           {32870, "@OLE( 'xlsFile', 'range1'[, ..., 'rangen'])"},
           {40045, "@POINTER( N)"},
           {32878, "@TEXT( 'file')"},
       }},
      {"Financial",
       {
           {32791, "@FPA( rate, periods)"},
           {32792, "@FPL( rate, period)"},
       }},
      {"Mathematical",
       {
           {32793, "@ABS( x)"},
           {32795, "@EXP( x)"},
           {32796, "@FLOOR( x)"},
           {32828, "@LGM( x)"},
           {32798, "@LOG( x)"},
           {40200, "@LOG10( x)"},
           {32799, "@SIGN( x)"},
           {32800, "@SMAX( x1, ..., xn)"},
           {32830, "@SMIN( x1, ..., xn)"},
           {40034, "@SQRT( x)"},
       }},
      {"Probability",
       {
           {40260, "@NORMINV( p, mu, sigma)"},
           {40065, "@NORMSINV( p)"},
           {32801, "@PBN( p, n, x)"},
           {32802, "@PCX( degFree, x)"},
           {32803, "@PEB( arrival, servers)"},
           {32804, "@PEL( arrival, servers)"},
           {32805, "@PFD( degFreeN, degFreeD, x) "},
           {32807, "@PFS( arrival, servers, c)"},
           {32808, "@PHG( pop, green, sample, x)"},
           {32809, "@PPL( arrival, x)"},
           {32810, "@PPS( arrival, x)"},
           {32831, "@PSN( z)"},
           {32811, "@PSL( z)"},
           {32812, "@PTD( degFree, x)"},
           {40047, "@QRAND( seed)"},
           {32813, "@RAND( seed)"},
       }},
      {"Programming",
       {
           {40064, "@APISET( index, 'int|double', value)"},
           {40214, "@DEBUG( [submod1[,..., submodn]])"},
           {40055, "@DIVERT( 'filename')"},
           {40050, "@ELSE"},
           {40058, "@GEN( [submod1[,..., submodn]])"},
           {40255, "@GENDUAL( [submod1[,..., submodn]])"},
           {40049, "@IFC( cond: statements)"},
           {40054, "@PAUSE( ['text'])"},
           {40059, "@PIC( [submod1[,..., submodn]])"},
           {40056, "@RELEASE( x)"},
           {40061, "@SET( param[, value])"},
           {40060, "@SMPI( 'filename', [submod1[,..., submodn]])"},
           {40254, "@SMPS( 'filename', [submod1[,..., submodn]])"},
           {40209, "@SOLU( [0|1[, Object[, 'header']]])"},
           {40057, "@SOLVE( [submod1[,..., submodn]])"},
           {40259, "@STATS( [submod1[,..., submodn]])"},
           {40053, "@STOP( ['text'])"},
           {40062, "@WHILE( cond: statements);"},
           {40036, "@WRITE( 'text'|value[,...,'text'|value])"},
       }},
      {"Report",
       {
           {32874, "@DUAL( var1/row1[, ..., varn/rown])"},
           {40042, "@FORMAT( x, 'frmt-str')"},
           {40041, "@ITERS()"},
           {40035, "@NAME( var/row)"},
           {40040, "@NEWLINE( n)"},
           {40206, "@OBJBND()"},
           {32876, "@RANGED( var1/row1[, ..., varn/rown])"},
           {32875, "@RANGEU( var1/row1[, ..., varn/rown])"},
           {32873, "@STATUS()"},
           {40037, "@STRLEN( string)"},
           {40063, "@TABLE( Attr/Set)"},
           {40207, "@TIME()"},
           {40036, "@WRITE( obj1[, ..., objn])"},
           {40039, "@WRITEFOR( set [| cond]: obj1[, ..., objn])"},
       }},
      {"Set Handling",
       {
           {32815, "@IN( set, set element)"},
           {32877, "@INDEX( [setName,] primitiveSetMember)"},
           {32818, "@SIZE( set)"},
           {32827, "@WRAP( index, setSize)"},
       }},
      {"Set Looping",
       {
           {32814, "@FOR( set [| cond]: exp);"},
           {32816, "@MAX( set [| cond]: exp);"},
           {32817, "@MIN( set [| cond]: exp);"},
           {40044, "@PROD( set [| cond]: exp);"},
           {32819, "@SUM( set [| cond]: exp);"},
       }},
      {"Stochastic Programming",
       {
           {40222, "@SPSTGRNDV( stage, rv)"},
           {40223, "@SPSTGROW( stage, row)"},
           {40225, "@SPSTGVAR( stage, var)"},
           {0, nullptr},
           {40245, "@SPDISTBETA( a, b, rndvar)"},
           {40229, "@SPDISTBINO( n, p, rndvar)"},
           {40246, "@SPDISTCACY( loc, scale, rndvar)"},
           {40230, "@SPDISTCHIS( df, rndvar)"},
           {40231, "@SPDISTEXPO( lambda, rndvar)"},
           {40232, "@SPDISTFDST( df1, df2, rndvar)"},
           {40247, "@SPDISTGAMM( shape, scale, rndvar)"},
           {40233, "@SPDISTGEOM( p, rndvar)"},
           {40248, "@SPDISTGMBL( loc, shape, rndvar)"},
           {40234, "@SPDISTHYPG( n, ndef, k, rndvar)"},
           {40249, "@SPDISTLAPL( loc, scale, rndvar)"},
           {40251, "@SPDISTLGST( loc, scale, rndvar)"},
           {40250, "@SPDISTLOGN( mu, sigma, rndvar)"},
           {40244, "@SPDISTLOGR( p, rndvar)"},
           {40243, "@SPDISTNEGB(  r, p, rndvar)"},
           {40235, "@SPDISTNORM( mu, sigma, rndvar)"},
           {40236, "@SPDISTPOIS( lambda, rndvar)"},
           {40252, "@SPDISTPRTO( scale, shape, rndvar)"},
           {40237, "@SPDISTSTUT( df, rndvar)"},
           {40238, "@SPDISTTRIA( l, m, u, rndvar)"},
           {40239, "@SPDISTUNIF( l, u, rndvar)"},
           {40253, "@SPDISTWEIB( shape, scale, rndvar)"},
           {0, nullptr},
           {40258, "@SPDISTTABLE( outcome_table, rndvar_attr[, prob_attr])"},
           {0, nullptr},
           {40226, "@SPTABLESHAPE( 'name', noutcomes, nrvs)"},
           {40227, "@SPTABLEOUTC( 'name', prb, val1[,...,valn])"},
           {40220, "@SPTABLEINST( 'parent name', 'inst name')"},
           {40221, "@SPTABLERNDV( 'inst name', rv1[,...,rvn])"},
           {0, nullptr},
           {40228, "@SPCORRPEARSON( rv1, rv2, rho)"},
           {40257, "@SPCORRKENDALL( rv1, rv2, rho)"},
           {40256, "@SPCORRSPEARMAN( rv1, rv2, rho)"},
           {0, nullptr},
           {40224, "@SPSAMPSIZE( stage, sampsize)"},
           {0, nullptr},
           {40240, "@SPLOADSCENE( nscene)"},
           {40241, "@SPNUMSCENE()"},
           {40242, "@SPPRBSCENE()"},
       }},
      {"Trigonometric",
       {
           {40188, "@ACOS( x)"},
           {40198, "@ACOSH( x)"},
           {40189, "@ASIN( x)"},
           {40197, "@ASINH( x)"},
           {40201, "@ATAN( x)"},
           {40193, "@ATAN2( y, x)"},
           {40199, "@ATANH( x)"},
           {32794, "@COS( x)"},
           {40194, "@COSH( x)"},
           {40216, "@PI()"},
           {40046, "@SIN( x)"},
           {40195, "@SINH( x)"},
           {32829, "@TAN( x)"},
           {40196, "@TANH( x)"},
       }},
      {"Variable Domain",
       {
           {32820, "@BIN( x)"},
           {32821, "@BND( lower, x, upper)"},
           {40205, "@CARD( 'name', x|N)"},
           {32822, "@FREE( x)"},
           {32823, "@GIN( x)"},
           {40264, "@PRIORITY( x, priority)"},
           {40212, "@SEMIC( lower, x, upper)"},
           {40203, "@SOS{1,2,3}( 'name', x)"},
       }},
      {"Other",
       {
           {40031, "@IF( cond, true, false)"},
           {40210, "@RANK( attr)"},
           {32825, "@USER( x1, ..., xn)"},
           {32826, "@WARN( 'text', cond)"},
       }},
  };
  return menus;
}

// Searches the groups in table order and returns the first match. The number 40036 is listed under
// both Programming and Report, and the lookup yields the Programming text. The result points to a
// string literal, so the caller must not free it.
const char *PasteFunctionText(int command) {
  for (const PasteFunctionMenu &menu : PasteFunctionMenus()) {
    for (const PasteFunctionItem &item : menu.items) {
      if (item.command == command) return item.text;
    }
  }
  // An unknown number ends here; 0 gives null as well, because the separators that carry it have a
  // null text.
  return nullptr;
}

namespace {

void insertTemplate(CMainFrame *frame, int command) {
  CTextDoc *document = GetActiveChildDocument(frame);
  const char *text = PasteFunctionText(command);
  // Nothing is inserted when the active child has no text document or the number has no template,
  // so a command that arrives without its menu item does no harm.
  if (!document || !text) return;
  CTextView *view = document->GetEditorView();
  // textCursor() returns a copy, so the edit goes through this copy, which is then set back on the
  // view to leave the caret behind the new text.
  QTextCursor cursor = view->textCursor();
  // The leading space keeps the function apart from whatever stands before the caret: 32793
  // inserts " @ABS( x)". Selected text is replaced, as insertText does with any selection.
  cursor.insertText(u' ' + QString::fromLatin1(text));
  view->setTextCursor(cursor);
  // Typing can go on in the editor at once, for example to fill in the arguments.
  view->setFocus();
}

}  // namespace

// Finds its place through the Paste Special action, so that action must already exist and sit in a
// menu when this is called. The new menu is a child of that menu, which owns it; the caller gets a
// pointer for use, not for deletion.
QMenu *AddPasteFunctionMenu(CMainFrame *frame) {
  QAction *pasteSpecial = frame->action(command::kPasteSpecial);
  QMenu *edit = nullptr;
  // An action can be attached to several widgets, such as a toolbar as well as a menu. The cast
  // keeps only menus, and if there are several the last one found is used.
  for (QObject *owner : pasteSpecial->associatedObjects()) {
    if (auto *menu = qobject_cast<QMenu *>(owner)) edit = menu;
  }
  // Returning here leaves no submenu and no handlers registered for the template commands.
  if (!edit) return nullptr;
  auto *paste = new QMenu(QStringLiteral("P&aste Function"), edit);
  paste->setObjectName(QStringLiteral("pasteFunctionMenu"));
  for (const PasteFunctionMenu &group : PasteFunctionMenus()) {
    QMenu *submenu = paste->addMenu(QLatin1String(group.title));
    for (const PasteFunctionItem &item : group.items) {
      if (!item.text) {
        submenu->addSeparator();
        // Skipping the rest keeps the separator's 0 from being given an action or a handler.
        continue;
      }
      QAction *action = submenu->addAction(QLatin1String(item.text));
      // The name is built from the number, such as "command32793", so the action can be found by
      // object name.
      action->setObjectName(QStringLiteral("command%1").arg(item.command));
      // A copy for the lambdas, which run long after this loop has ended.
      const int command = item.command;
      // With the frame as context object, Qt drops the connection when the frame is destroyed, so
      // the captured pointer is not used after that.
      QObject::connect(action, &QAction::triggered, frame,
                       [frame, command] { frame->OnCommand(command); });
      // Registered by number rather than tied to the action, so the insertion depends only on the
      // command and not on which menu item sent it.
      frame->setCommandHandler(command, [frame, command] { insertTemplate(frame, command); });
    }
  }
  // Read before the submenu is inserted; having the menu as parent does not yet add it to the
  // menu's actions.
  const QList<QAction *> items = edit->actions();
  const qsizetype at = items.indexOf(pasteSpecial);
  // The submenu goes directly below Paste Special, which means before the action that follows it.
  // With Paste Special at index 4 of 9 that is items[5]; when it is last, or not found (-1), the
  // result is null and insertMenu appends at the end.
  QAction *before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
  edit->insertMenu(before, paste);
  // A graph window holds no text document, so the submenu is off there.
  QObject::connect(edit, &QMenu::aboutToShow, paste,
                   [frame, paste] { paste->setEnabled(GetActiveChildDocument(frame) != nullptr); });
  return paste;
}
