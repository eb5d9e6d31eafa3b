! Graph colouring of an 11-node graph of 20 edges (GLPK example color.mod): adjacent nodes take
! different colours and as few colours as can be are used. The example's greedy colouring gives
! 4 colours to choose from; glpsol finds that 4 are needed.
SET TERSEO 2
MODEL:
SETS:
V / 1..11 /;
COLOURS / 1..4 /: U;
E(V, V) / 1,2 1,4 1,7 1,9 2,3 2,6 2,8 3,5 3,7 3,10 4,5 4,6 4,10 5,8 5,9 6,11 7,11 8,11 9,11
          10,11 /;
MAP(V, COLOURS): X;
ENDSETS
[OBJ] MIN = @SUM(COLOURS: U);
@FOR(V(I): @SUM(COLOURS(C): X(I, C)) = 1);
@FOR(E(I, J): @FOR(COLOURS(C): X(I, C) + X(J, C) <= U(C)));
@FOR(MAP: @BIN(X));
@FOR(COLOURS: @BIN(U));
CALC:
@SOLVE();
@WRITE('Colours ', OBJ, @NEWLINE(1));
ENDCALC
END
GO
QUIT
