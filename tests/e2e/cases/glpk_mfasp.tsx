! The minimum feedback arc set of a directed graph of 15 vertices and 23 arcs (GLPK example
! mfasp.mod): the fewest arcs whose removal leaves no cycle, found as an order K of the vertices
! that every kept arc ascends. glpsol finds 3.
SET TERSEO 2
MODEL:
SETS:
V / 1..15 /: K;
E(V, V) / 1,2 2,3 3,4 3,8 4,9 5,1 6,5 7,5 8,6 8,7 8,9 9,10 10,11 10,14 11,15 12,7 12,8 12,13
          13,8 13,12 13,14 14,9 15,14 /: X;
ENDSETS
[OBJ] MIN = @SUM(E: X);
@FOR(E(I, J): K(J) - K(I) >= 1 - @SIZE(V) * X(I, J));
@FOR(V(I): @BND(1, K(I), @SIZE(V)));
@FOR(E: @BIN(X));
CALC:
@SOLVE();
@WRITE('Arcs removed ', OBJ, @NEWLINE(1));
ENDCALC
END
GO
QUIT
