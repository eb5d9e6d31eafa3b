! A transport model: three warehouses supply four customers at least cost. The solution
! report after GO, then the routes in use only (NONZ with an attribute name).
! (SET LINEAR 1 generates the model as a linear program, which the simplex solves exactly.)
SET LINEAR 1
MODEL:
TITLE Transport;
SETS:
  WAREHOUSES / WH1 WH2 WH3 /: CAPACITY;
  CUSTOMERS / C1 C2 C3 C4 /: DEMAND;
  ROUTES( WAREHOUSES, CUSTOMERS): COST, VOLUME;
ENDSETS
DATA:
  CAPACITY = 30 25 21;
  DEMAND = 15 17 22 12;
  COST = 6 2 6 7
         4 9 5 3
         8 8 1 5;
ENDDATA
[TOTAL_COST] MIN = @SUM( ROUTES: COST * VOLUME);
@FOR( CUSTOMERS( J): [DEM] @SUM( WAREHOUSES( I): VOLUME( I, J)) = DEMAND( J));
@FOR( WAREHOUSES( I): [CAP] @SUM( CUSTOMERS( J): VOLUME( I, J)) <= CAPACITY( I));
END
GO
NONZ VOLUME
QUIT
