// The model texts that the tests of the model displays generate.
#ifndef TESTS_ENGINE_DISPLAY_DISPLAY_MODELS_H
#define TESTS_ENGINE_DISPLAY_DISPLAY_MODELS_H

#include <string>
#include <vector>

// Two warehouses supply three customers at least cost: supply rows SUP(W1), SUP(W2) (<=) and
// demand rows DEMAND(C1..C3) (=) over the six shipments VOL(Wi, Cj).
inline const std::vector<std::string> kTransportModel = {
    "SETS:",
    "WH / W1 W2 /: CAP;",
    "CU / C1 C2 C3 /: DEM;",
    "LINKS(WH, CU): COST, VOL;",
    "ENDSETS",
    "DATA:",
    "CAP = 30 40;",
    "DEM = 20 25 15;",
    "COST = 6 2 6",
    "       4 9 5;",
    "ENDDATA",
    "MIN = @SUM(LINKS(I, J): COST(I, J) * VOL(I, J));",
    "@FOR(WH(I): [SUP] @SUM(CU(J): VOL(I, J)) <= CAP(I));",
    "@FOR(CU(J): [DEMAND] @SUM(WH(I): VOL(I, J)) = DEM(J));",
    "END"};

// Two products made in whole numbers (STD) and a yes/no extra: a maximized objective with a
// constant, capacity rows, a mix row with a negative coefficient and right-hand side, and a
// small right-hand side.
inline const std::vector<std::string> kProductionModel = {"[PROFIT] MAX = 20 * STD + 30 * DLX - 5;",
                                                          "[LABOR] STD + 2 * DLX <= 120;",
                                                          "[STDCAP] STD <= 60;",
                                                          "[DLXCAP] DLX <= 50;",
                                                          "[MIX] 0.5 * STD - DLX >= -10;",
                                                          "[MIN] STD + DLX + EXTRA >= 0.004;",
                                                          "@GIN(STD); @BIN(EXTRA);",
                                                          "END"};

// The production model with a price that falls as both products grow and a product capacity.
inline const std::vector<std::string> kNonlinearProductionModel = {
    "[PROFIT] MAX = 20 * STD + 30 * DLX - STD * DLX;", "[LABOR] STD + 2 * DLX <= 120;",
    "[CAP] STD * DLX <= 1500;", "@GIN(DLX);", "END"};

// Three workers to three jobs, each pair a yes/no choice, with a budget row of mixed magnitudes.
inline const std::vector<std::string> kAssignmentModel = {
    "SETS:",
    "W / A B C /;",
    "J / X Y Z /;",
    "P(W, J): T, PICK;",
    "ENDSETS",
    "DATA:",
    "T = 1.5 250 3",
    "    0.02 7 1200",
    "    9 1 45;",
    "ENDDATA",
    "MIN = @SUM(P(I, K): T(I, K) * PICK(I, K));",
    "@FOR(W(I): [ONE] @SUM(J(K): PICK(I, K)) = 1);",
    "@FOR(J(K): [EACH] @SUM(W(I): PICK(I, K)) >= 1);",
    "[BUDGET] @SUM(P(I, K): T(I, K) * PICK(I, K)) <= 5000;",
    "@FOR(P(I, K): @BIN(PICK(I, K)));",
    "END"};

#endif
