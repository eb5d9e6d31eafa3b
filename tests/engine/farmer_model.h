// The farmer (three crops, minimum cost) in the modelling language: he plants before the yields
// are known and then buys or sells; the yields are a joint outcome table of three equally likely
// outcomes, declared for T1, T2 and T3 through an instance of the table. Its expected value is
// -108390, the value of perfect information 7015.5556 and of modelling uncertainty 1150; scenario
// 2 (the average yields, T1 = 2.5) sells 225 of wheat.
#ifndef TESTS_ENGINE_FARMER_MODEL_H
#define TESTS_ENGINE_FARMER_MODEL_H

#include <string>
#include <vector>

// The model's rows and the stage declarations of its decisions, without an END.
inline const std::vector<std::string> kFarmerRows = {
    "MIN = 150 * X1 + 230 * X2 + 260 * X3 + 238 * Y1 - 170 * W1 + 210 * Y2 - 150 * W2",
    "      - 36 * W3 - 10 * W4;",
    "[LAND] X1 + X2 + X3 <= 500;",
    "[WHEAT] T1 * X1 + Y1 - W1 >= 200;",
    "[CORN] T2 * X2 + Y2 - W2 >= 240;",
    "[BEETS] T3 * X3 - W3 - W4 >= 0;",
    "[QUOTA] W3 <= 6000;",
    "@SPSTGVAR(0, X1); @SPSTGVAR(0, X2); @SPSTGVAR(0, X3);",
    "@SPSTGVAR(1, Y1); @SPSTGVAR(1, Y2);",
    "@SPSTGVAR(1, W1); @SPSTGVAR(1, W2); @SPSTGVAR(1, W3); @SPSTGVAR(1, W4);",
    "@SPSTGROW(1, QUOTA);"};

// The declarations of the random yields.
inline const std::vector<std::string> kFarmerYields = {
    "@SPSTGRNDV(1, T1); @SPSTGRNDV(1, T2); @SPSTGRNDV(1, T3);",
    "@SPTABLESHAPE('Yields', 3, 3);",
    "@SPTABLEOUTC('YIELDS', 1/3, 3, 3.6, 24);",
    "@SPTABLEOUTC('YIELDS', 1/3, 2.5, 3, 20);",
    "@SPTABLEOUTC('YIELDS', 1/3, 2, 2.4, 16);",
    "@SPTABLEINST('YIELDS', 'WEATHER');",
    "@SPTABLERNDV('weather', T1, T2, T3);"};

// The farmer with other declarations of its random parameters, ended by END.
inline std::vector<std::string> farmerModel(
    const std::vector<std::string> &yields = kFarmerYields) {
  std::vector<std::string> lines = kFarmerRows;
  lines.insert(lines.end(), yields.begin(), yields.end());
  lines.push_back("END");
  return lines;
}

#endif
