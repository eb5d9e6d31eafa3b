! The model displays on the transport model: its formulation as model text, the statistics, the
! matrix picture, and SHOWNL, which has no nonlinear rows to show.
SET LINEAR 1
MODEL:
SETS:
  WAREHOUSES /WH1 WH2 WH3/: CAPACITY;
  CUSTOMERS /C1 C2 C3 C4/: DEMAND;
  ROUTES(WAREHOUSES, CUSTOMERS): COST, VOLUME;
ENDSETS
MIN = @SUM(ROUTES: COST * VOLUME);
@FOR(CUSTOMERS(J): [DEMANDROW] @SUM(WAREHOUSES(I): VOLUME(I, J)) = DEMAND(J));
@FOR(WAREHOUSES(I): [SUPPLYROW] @SUM(CUSTOMERS(J): VOLUME(I, J)) <= CAPACITY(I));
DATA:
  CAPACITY = 30 25 21;
  DEMAND = 15 17 22 12;
  COST = 6 2 6 7
         4 9 5 3
         8 8 1 5;
ENDDATA
END
GEN
STATS
PICTURE
SHOWNL
QUIT
