! Dantzig's transportation problem (GLPK example transp.mod): canning plants ship to markets at
! 90 dollars per case and thousand miles. glpsol finds the least cost 153.675 (thousand dollars).
SET TERSEO 2
MODEL:
SETS:
PLANTS / SEATTLE SANDIEGO /: CAPACITY;
MARKETS / NEWYORK CHICAGO TOPEKA /: DEMAND;
ROUTES(PLANTS, MARKETS): DISTANCE, COST, SHIP;
ENDSETS
DATA:
CAPACITY = 350 600;
DEMAND = 325 300 275;
DISTANCE = 2.5 1.7 1.8
           2.5 1.8 1.4;
FREIGHT = 90;
ENDDATA
CALC:
@FOR(ROUTES(I, J): COST(I, J) = FREIGHT * DISTANCE(I, J) / 1000);
ENDCALC
[TOTAL] MIN = @SUM(ROUTES: COST * SHIP);
@FOR(PLANTS(I): @SUM(MARKETS(J): SHIP(I, J)) <= CAPACITY(I));
@FOR(MARKETS(J): @SUM(PLANTS(I): SHIP(I, J)) >= DEMAND(J));
CALC:
@SOLVE();
@WRITE('Cost ', @FORMAT(TOTAL, '10.3f'), @NEWLINE(1));
ENDCALC
END
GO
QUIT
