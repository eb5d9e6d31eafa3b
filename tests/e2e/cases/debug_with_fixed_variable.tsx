! DEBUG on a model whose row FIXY fixes Y before the solver library sees the model: the set's rows
! and bounds are named after the engine's rows and variables all the same, by name (TERSEO 1) and
! with their expressions. With Y = 2, A needs X >= 8, against X's upper bound of 6 (and against B,
! the other way to the same conflict, so the bound is necessary only).
MODEL:
MIN = X + Y + Z;
[FIXY] Y = 2;
[A] X + Y >= 10;
[C] Z >= 1;
[B] X <= 5;
@BND(0, X, 6);
END
SET TERSEO 1
DEBUG
SET TERSEO 0
DEBUG
QUIT
