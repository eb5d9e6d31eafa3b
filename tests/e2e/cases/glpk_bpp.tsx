! Bin packing of six items into bins of capacity 100 (GLPK example bpp.mod): each item goes into
! one bin and a bin in use holds at most its capacity. The example's first-fit packing uses 4 bins,
! the bins to choose from; glpsol finds that 3 are enough.
SET TERSEO 2
MODEL:
SETS:
ITEMS / 1..6 /: W;
BINS / 1..4 /: USED;
PACK(ITEMS, BINS): X;
ENDSETS
DATA:
W = 50 60 30 70 50 40;
CAPACITY = 100;
ENDDATA
[OBJ] MIN = @SUM(BINS: USED);
@FOR(ITEMS(I): @SUM(BINS(J): X(I, J)) = 1);
@FOR(BINS(J): @SUM(ITEMS(I): W(I) * X(I, J)) <= CAPACITY * USED(J));
@FOR(PACK: @BIN(X));
@FOR(BINS: @BIN(USED));
CALC:
@SOLVE();
@WRITE('Bins ', OBJ, @NEWLINE(1));
ENDCALC
END
GO
QUIT
