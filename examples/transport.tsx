! The transport model: ship a product from three warehouses to four customers.
! The model is entered between MODEL: and END and solved by GO. Its text is also the model
! file transport.tpo, which the graphical program opens and a script reads with TAKE followed by
! its path (relative to the folder the runner was started in).
MODEL:
! Ship a product from three warehouses to four customers at the least
! cost: each customer receives its demand, and no warehouse ships more
! than it holds. The calculation section solves the model and writes
! the routes in use. (A comment runs from its "!" to the next semicolon,
! across line ends: here.);
SETS:
  WAREHOUSES /WH1 WH2 WH3/: CAPACITY;
  CUSTOMERS /C1 C2 C3 C4/: DEMAND;
  ROUTES(WAREHOUSES, CUSTOMERS): COST, VOLUME;
ENDSETS
MIN = @SUM(ROUTES: COST * VOLUME);
@FOR(CUSTOMERS(J): @SUM(WAREHOUSES(I): VOLUME(I, J)) = DEMAND(J));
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
  @WRITE('Total cost: ', @SUM(ROUTES: COST * VOLUME), @NEWLINE(1));
  @FOR(ROUTES(I, J) | VOLUME(I, J) #GT# 0:
    @WRITE(WAREHOUSES(I), ' to ', CUSTOMERS(J), ': ', VOLUME(I, J), @NEWLINE(1)));
ENDCALC
END
GO
QUIT
