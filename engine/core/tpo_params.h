// The working values of the engine parameters in the state record: one per parameter of
// PARMTABLE (engine/settings/engine_params.h), named after it, which the rest of the engine reads
// as a member of the state record (the working value of LINLEN is tpo->LINLEN). PARMAPPLY copies
// the parameter store's arrays PARMIVAL and PARMDVAL (engine/state/settings_state.h) into them,
// PARMGATHER copies them back. The record stays in core because many layers write working
// values for the length of a run (core's line writer LINLEN, the CALC statements and the solve
// road TIMLIM and TERSEO, the data links DUALCO, among others).
#ifndef ENGINE_CORE_TPO_PARAMS_H
#define ENGINE_CORE_TPO_PARAMS_H

#include <cstdint>

// Working values, in parameter number order.
struct TpoParmWork {
  double ILFTOL;
  double FLFTOL;
  double INFTOL;
  double FNFTOL;
  double RELINT;
  double NOPTOL;
  int32_t ITRSLW;
  int32_t DERCMP;
  int32_t ITRLIM;
  int32_t TIMLIM;
  int32_t OBJCTS;
  int32_t MXMEMB;
  int32_t CUTAPP;
  double ABSINT;
  int32_t HEURIS;
  int32_t HURDLEFLAG;  // HURDLE: 1 = a hurdle is set, 0 = none
  double HURDLEVAL;    // HURDLE: the hurdle value
  double IPTOLA;
  double IPTOLR;
  int32_t TIM2RL;
  int32_t NODESL;
  int32_t LENPAG;
  int32_t LINLEN;
  int32_t TERSEO;
  int32_t STAWIN;
  int32_t SPLASH;
  int32_t OROUTE;
  int32_t WNLINE;
  int32_t WNTRIM;
  int32_t STABAR;
  int32_t FILFMT;
  int32_t TOOLBR;
  int32_t CHKDUP;
  int32_t ECHOIN;
  int32_t ERRDLG;
  int32_t USEPNM;
  int32_t NSTEEP;
  int32_t NCRASH;
  int32_t NSLPDR;
  int32_t SELCON;
  int32_t PRBLVL;
  int32_t SOLVEL;
  int32_t REDUCE;
  int32_t SCALEM;
  int32_t PRIMPR;
  int32_t DUALPR;
  int32_t DUALCO;
  int32_t RCMPSN;
  int32_t MREGEN;
  int32_t BRANDR;
  int32_t BRANPR;
  double CUTOFF;
  int32_t STRONG;
  int32_t REOPTB;
  int32_t REOPTX;
  int32_t MAXCTP;
  double RCTLIM;
  int32_t GUBCTS;
  int32_t FLWCTS;
  int32_t LFTCTS;
  int32_t PLOCTS;
  int32_t DISCTS;
  int32_t KNPCTS;
  int32_t LATCTS;
  int32_t GOMCTS;
  int32_t COFCTS;
  int32_t GCDCTS;
  int32_t SCLRLM;
  int32_t SCLRDL;
  int32_t PRNCLR;
  int32_t MULTIS;
  int32_t USEQPR;
  int32_t GLOBAL;
  int32_t LNRISE;
  double LNBIGM;
  double LNDLTA;
  int32_t BASCTS;
  int32_t MAXCTR;
  int32_t HUMNTM;
  int32_t DECOMP;
  double GLBOPT;
  double GLBDLT;
  double GLBVBD;
  int32_t GLBUBD;
  int32_t GLBBRN;
  int32_t GLBBXS;
  int32_t GLBREF;
  int32_t SUBOUT;
  int32_t NLPVER;
  int32_t DBGCLD;
  int32_t DBGWRM;
  int32_t LCRASH;
  int32_t BCROSS;
  int32_t LOWMEM;
  int32_t FILOUT;
  int32_t DBGLVL;
  int32_t UNARYM;
  int32_t LINEAR;
  double LOPTOL;
  int32_t SECORD;
  int32_t NONNEG;
  double BIGMVL;
  int32_t KILLSC;
  int32_t TATSLV;
  int32_t KBESTS;
  int32_t LCORES;
  int32_t LCORE1;
  int32_t LCORE2;
  int32_t LCORE3;
  int32_t LCORE4;
  double SCALEW;
  int32_t REFRAQ;
  int32_t SPSMSZ;
  int32_t SPSCON;
  int32_t SPSEED;
  int32_t SPMTHD;
  int32_t SPXVAL;
  int32_t SPMAXS;
  int32_t PRECIS;
  int32_t LOOPOP;
  int32_t HEUCUT;
};

#endif
