! The model displays on a production model that maximises, with integer batches and a
! nonlinear cost of overtime: the formulation, the nonlinear rows alone, the statistics and the
! matrix picture.
MODEL:
SETS:
  PRODUCTS /CHAIRS TABLES/: PROFIT, HOURS, BATCH;
ENDSETS
MAX = @SUM(PRODUCTS(P): PROFIT(P) * BATCH(P)) - 2 * OVERTIME^2;
[LABOUR] @SUM(PRODUCTS(P): HOURS(P) * BATCH(P)) <= 40 + OVERTIME;
[TABLECAP] BATCH(2) <= 6;
@FOR(PRODUCTS(P): @GIN(BATCH(P)));
DATA:
  PROFIT = 30 50;
  HOURS = 3 5;
ENDDATA
END
GEN
SHOWNL
STATS
PICTURE
QUIT
