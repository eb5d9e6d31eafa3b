! GO on a transport model written with sets, attributes and data; its calculation section
! solves it and writes the routes in use. A minimum's binding rows have negative prices.
SET LINEAR 1
MODEL:
SETS:
  WAREHOUSES /WH1 WH2 WH3/: CAPACITY;
  CUSTOMERS /C1 C2 C3 C4/: DEMAND;
  ROUTES(WAREHOUSES, CUSTOMERS): COST, VOLUME;
ENDSETS
MIN = @SUM(ROUTES: COST * VOLUME);
@FOR(CUSTOMERS(J): [DEMANDROW] @SUM(WAREHOUSES(I): VOLUME(I, J)) = DEMAND(J));
@FOR(WAREHOUSES(I): @SUM(CUSTOMERS(J): VOLUME(I, J)) <= CAPACITY(I));
DATA:
  CAPACITY = 30 25 21;
  DEMAND = 15 17 22 12;
  COST = 6 2 6 7
         4 9 5 3
         8 8 1 5;
ENDDATA
CALC:
  @SOLVE();
  @WRITE('COST=', @SUM(ROUTES: COST * VOLUME), @NEWLINE(1));
  @FOR(ROUTES(I, J) | VOLUME(I, J) #GT# 0:
    @WRITE(WAREHOUSES(I), '-', CUSTOMERS(J), '=', VOLUME(I, J), @NEWLINE(1)));
  @FOR(CUSTOMERS(J): @WRITE(CUSTOMERS(J), '=', @DUAL(DEMANDROW(J)), @NEWLINE(1)));
ENDCALC
END
GO
QUIT
