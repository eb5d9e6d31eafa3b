! A stochastic program saved by SMPI and SMPS goes to its core, time and stochastic files and an
! index file that names them, each named after the given name without its extension (the whole
! name when it has none); the files are listed unless output is terse.
MODEL:
MIN = 150 * X1 + 230 * X2 + 260 * X3 + 238 * Y1 - 170 * W1 + 210 * Y2 - 150 * W2
      - 36 * W3 - 10 * W4;
[LAND] X1 + X2 + X3 <= 500;
[WHEAT] T1 * X1 + Y1 - W1 >= 200;
[CORN] T2 * X2 + Y2 - W2 >= 240;
[BEETS] T3 * X3 - W3 - W4 >= 0;
[QUOTA] W3 <= 6000;
@SPSTGVAR(0, X1); @SPSTGVAR(0, X2); @SPSTGVAR(0, X3);
@SPSTGVAR(1, Y1); @SPSTGVAR(1, Y2);
@SPSTGVAR(1, W1); @SPSTGVAR(1, W2); @SPSTGVAR(1, W3); @SPSTGVAR(1, W4);
@SPSTGRNDV(1, T1); @SPSTGRNDV(1, T2); @SPSTGRNDV(1, T3);
@SPTABLESHAPE('YIELDS', 3, 3);
@SPTABLEOUTC('YIELDS', 1/3, 3, 3.6, 24);
@SPTABLEOUTC('YIELDS', 1/3, 2.5, 3, 20);
@SPTABLEOUTC('YIELDS', 1/3, 2, 2.4, 16);
@SPTABLEINST('YIELDS', 'WEATHER');
@SPTABLERNDV('WEATHER', T1, T2, T3);
END
SMPI farmer.mpi
SMPS plan
TERSE
SMPS quiet.mps
QUIT
