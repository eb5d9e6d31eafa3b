// The numbers of the program's commands. They are kept as numbers because the help contexts
// (65,536 plus a command number) and the commands that read the last command's number depend
// on them.
#ifndef GUI_COMMAND_IDS_H
#define GUI_COMMAND_IDS_H

namespace command {

// The numbers have gaps, and a command keeps its number when others come or go, because its help
// context moves with it: kGoToLine has the context 65,536 + 32,773 = 98,309.
inline constexpr int kGoToLine = 32773;
inline constexpr int kCommandWindow = 32775;
inline constexpr int kTakeCommands = 32776;
inline constexpr int kImportScript = 32777;
inline constexpr int kSelectFont = 32779;
inline constexpr int kLogOutput = 32832;
inline constexpr int kSolve = 32833;
inline constexpr int kDisplayModel = 32834;
inline constexpr int kSolution = 32836;
inline constexpr int kRange = 32837;
inline constexpr int kSpreadsheetLinkExport = 32839;
inline constexpr int kSpreadsheetFileExport = 32840;
inline constexpr int kDatabaseExport = 32841;
inline constexpr int kCloseAll = 32842;
inline constexpr int kSendToBack = 32843;
inline constexpr int kLook = 32845;
inline constexpr int kOptions = 32846;
inline constexpr int kFileNewDialog = 32879;
inline constexpr int kPicture = 40002;
inline constexpr int kImportMps = 40011;
inline constexpr int kModelStatistics = 40016;
// This has a number of its own instead of being a state of kDisplayModel (32834), so code that
// reads the last command's number can tell the two apart.
inline constexpr int kDontDisplayModel = 40018;
inline constexpr int kDatabaseUserInfo = 40021;
inline constexpr int kMatchParenthesis = 40022;
inline constexpr int kAutoUpdate = 40026;
inline constexpr int kDebug = 40027;
inline constexpr int kMpsFormat = 40029;
inline constexpr int kMpiFormat = 40030;
inline constexpr int kBrowser = 40089;
inline constexpr int kStatusWindow = 40090;
inline constexpr int kDualModel = 40182;
inline constexpr int kExplicitDeteq = 40217;
inline constexpr int kScenario = 40218;
inline constexpr int kDisplayNonlinearRows = 40262;
// The numbers from here to kHelp are the highest in the list, and they still lie below 65,536, the
// limit that keeps command contexts under the dialog base.
inline constexpr int kNew = 57600;
inline constexpr int kOpen = 57601;
inline constexpr int kClose = 57602;
inline constexpr int kSave = 57603;
inline constexpr int kSaveAs = 57604;
inline constexpr int kPrintSetup = 57606;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kFind = 57636;
inline constexpr int kPaste = 57637;
inline constexpr int kPasteSpecial = 57639;
inline constexpr int kReplace = 57641;
inline constexpr int kSelectAll = 57642;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kTile = 57651;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kHelpTopics = 57667;
inline constexpr int kContextHelp = 57669;
inline constexpr int kHelp = 57670;

// Help contexts: commands and dialogs are told apart by these bases.
inline constexpr int kCommandHelpBase = 65536;
// A command's context stays below this base as long as its number is under 65,536. The largest one
// here, kHelp, gives 65,536 + 57,670 = 123,206, which is less than 131,072.
inline constexpr int kDialogHelpBase = 131072;

}  // namespace command

#endif
