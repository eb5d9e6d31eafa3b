! After each solve the DATA section's @TEXT operations write results as text tables, one line
! per element: to the screen, and to files that are read back here as take files (every line of
! them begins with the literal '!', so batch mode echoes them as comments). The report file is
! replaced by each solve, the log file appended to.
SET DUALCO 2
SET TERSEO 2
MODEL:
SETS:
  PLANT / SEA, SD /: CAP;
  MARKET / NY, CHI, TOPEKA /: DEM;
  ROUTE( PLANT, MARKET): COST, SHIP;
ENDSETS
[TOTAL] MIN = @SUM( ROUTE: COST * SHIP);
@FOR( PLANT( I): [SUPPLY] @SUM( MARKET( J): SHIP( I, J)) <= CAP( I));
@FOR( MARKET( J): [DEMAND] @SUM( PLANT( I): SHIP( I, J)) >= DEM( J));
SPENT = @SUM( ROUTE: COST * SHIP);
DATA:
  CAP = 350 600;
  DEM = 325 300 275;
  COST = 2.5 1.7 1.8
         2.5 1.8 1.4;
  @TEXT() = ROUTE, SHIP, @DUAL( SHIP), @RANGEU( SHIP), @RANGED( SHIP);
  @TEXT() = SUPPLY, @DUAL( SUPPLY), @RANGEU( SUPPLY), @RANGED( SUPPLY);
  @TEXT() = 'spent', SPENT;
  @TEXT() = @STATUS();
  @TEXT( 'report.txt') = '!', MARKET, 'demand', DEM, 'price', @DUAL( DEMAND);
  @TEXT( 'report.txt') = @WRITE( ' ! cost ', SPENT, @NEWLINE( 1));
  @TEXT( 'log.txt', 'a') = '! solved, spent', SPENT;
ENDDATA
END
GO
GO
BAT
TAKE report.txt
TAKE log.txt
MODEL:
SETS:
  S / A, B /: X;
  T / P, Q, R /: Y;
ENDSETS
MIN = @SUM( S: X) + @SUM( T: Y);
DATA:
  @TEXT() = X, Y;
ENDDATA
END
GO
QUIT
