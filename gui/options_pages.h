// The nine pages of the options sheet, in the order of their tabs: Interface, General Solver,
// Linear Solver, Nonlinear Solver, Integer Pre-Solver, Integer Solver, Global Solver, Model
// Generator and SP Solver. Each is a table of controls and parameters (options_pages.cpp); the
// Interface page also shows or hides the main window's bars and the status window when it
// stores, and the Linear Solver page enables as many core choices as cores are used.
#ifndef GUI_OPTIONS_PAGES_H
#define GUI_OPTIONS_PAGES_H

#include <memory>
#include <vector>

#include "gui/options_page.h"

// PARMTABLE numbers of the parameters the pages show.
enum OptionParameter : int {
  kILFTOL = 1,
  kFLFTOL = 2,
  kINFTOL = 3,
  kFNFTOL = 4,
  kRELINT = 5,
  kNOPTOL = 6,
  kITRSLW = 7,
  kDERCMP = 8,
  kITRLIM = 9,
  kTIMLIM = 10,
  kOBJCTS = 11,
  kMXMEMB = CTARPOTolerances::kMxmemb,
  kCUTAPP = 13,
  kABSINT = 14,
  kHEURIS = 15,
  kHURDLE = 16,
  kIPTOLA = 17,
  kIPTOLR = 18,
  kTIM2RL = 19,
  kNODESL = 20,
  kLENPAG = 21,
  kLINLEN = 22,
  kTERSEO = 23,
  kSTAWIN = CTARPOTolerances::kStawin,
  kSPLASH = 25,
  kOROUTE = 26,
  kWNLINE = 27,
  kWNTRIM = 28,
  kSTABAR = 29,
  kFILFMT = CTARPOTolerances::kFilfmt,
  kTOOLBR = 31,
  kCHKDUP = 32,
  kECHOIN = 33,
  kERRDLG = 34,
  kUSEPNM = 35,
  kNSTEEP = 36,
  kNCRASH = 37,
  kNSLPDR = 38,
  kSELCON = 39,
  kPRBLVL = 40,
  kSOLVEL = 41,
  kREDUCE = 42,
  kSCALEM = 43,
  kPRIMPR = 44,
  kDUALPR = 45,
  kDUALCO = 46,
  kRCMPSN = 47,
  kMREGEN = 48,
  kBRANDR = 49,
  kBRANPR = 50,
  kCUTOFF = 51,
  kSTRONG = 52,
  kREOPTB = 53,
  kREOPTX = 54,
  kMAXCTP = 55,
  kRCTLIM = 56,
  kGUBCTS = 57,
  kFLWCTS = 58,
  kLFTCTS = 59,
  kPLOCTS = 60,
  kDISCTS = 61,
  kKNPCTS = 62,
  kLATCTS = 63,
  kGOMCTS = 64,
  kCOFCTS = 65,
  kGCDCTS = 66,
  kSCLRLM = 67,
  kSCLRDL = 68,
  kPRNCLR = 69,
  kMULTIS = 70,
  kUSEQPR = 71,
  kGLOBAL = 72,
  kLNRISE = 73,
  kLNBIGM = 74,
  kLNDLTA = 75,
  kBASCTS = 76,
  kMAXCTR = 77,
  kHUMNTM = 78,
  kDECOMP = 79,
  kGLBOPT = 80,
  kGLBDLT = 81,
  kGLBVBD = 82,
  kGLBUBD = 83,
  kGLBBRN = 84,
  kGLBBXS = 85,
  kGLBREF = 86,
  kSUBOUT = 87,
  kNLPVER = 88,
  kDBGCLD = 89,
  kDBGWRM = 90,
  kBCROSS = 92,
  kLOWMEM = 93,
  kFILOUT = 94,
  kDBGLVL = 95,
  kUNARYM = 96,
  kLINEAR = 97,
  kLOPTOL = 98,
  kSECORD = 99,
  kNONNEG = 100,
  kBIGMVL = 101,
  kKILLSC = 102,
  kTATSLV = 103,
  kKBESTS = 104,
  kLCORES = 105,
  kLCORE1 = 106,
  kLCORE2 = 107,
  kLCORE3 = 108,
  kLCORE4 = 109,
  kSCALEW = 110,
  kREFRAQ = 111,
  kSPSMSZ = 112,
  kSPSCON = 113,
  kSPSEED = 114,
  kSPMTHD = 115,
  kSPXVAL = 116,
  kSPMAXS = 117,
  kPRECIS = 118,
  kLOOPOP = 119,
  kHEUCUT = 120,
};

class COptInterfaceDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptInterfaceDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);

 protected:
  void ApplySideEffects() override;
};

class COptGeneralDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptGeneralDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptLinearDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptLinearDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);

 protected:
  void UpdateDependentControls() override;
};

class COptionsNlDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptionsNlDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptPresolveDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptPresolveDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptIntegerDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptIntegerDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptGlobalDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptGlobalDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptGenerateDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptGenerateDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

class COptSpDlg : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptSpDlg(const OptionsSheetContext &context, QWidget *parent = nullptr);
};

#endif
