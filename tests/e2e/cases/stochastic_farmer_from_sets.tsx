! The farmer with its data in sets: the yields of each scenario and crop are an attribute of the
! derived set SXC(SCEN, CROP), declared for the random yields T(C) by @SPDISTTABLE with the
! scenarios' probabilities P; the expected value is the same -108390.
MODEL:
SETS:
SCEN /1..3/: P;
CROP /WHEAT CORN BEETS/: T, X;
SXC(SCEN, CROP): YIELD;
ENDSETS
DATA:
P = 0.333333333333333 0.333333333333333 0.333333333333334;
YIELD = 3 3.6 24  2.5 3 20  2 2.4 16;
ENDDATA
MIN = 150 * X(1) + 230 * X(2) + 260 * X(3) + 238 * Y1 - 170 * W1 + 210 * Y2 - 150 * W2
      - 36 * W3 - 10 * W4;
[LAND] @SUM(CROP(C): X(C)) <= 500;
[WHEAT] T(1) * X(1) + Y1 - W1 >= 200;
[CORN] T(2) * X(2) + Y2 - W2 >= 240;
[BEETS] T(3) * X(3) - W3 - W4 >= 0;
[QUOTA] W3 <= 6000;
@FOR(CROP(C): @SPSTGVAR(0, X(C)); @SPSTGRNDV(1, T(C)));
@SPSTGVAR(1, Y1); @SPSTGVAR(1, Y2);
@SPSTGVAR(1, W1); @SPSTGVAR(1, W2); @SPSTGVAR(1, W3); @SPSTGVAR(1, W4);
@SPDISTTABLE(YIELD, T, P);
END
GO
QUIT
