! DUAL lists the explicit dual of the generated linear program as model text, and afterwards the
! user's text is the one listed and solved. The listed dual, entered as a model, solves to the
! same optimum (12). @GENDUAL in a CALC section lists the dual of its submodel. An integer
! model and a hidden model are refused, and the model stays solvable after each refusal.
MODEL:
[COST] MIN = 2 * X + 3 * Y + Z;
[DEMAND] X + Y >= 10;
[MIX] X - Y + Z = 2;
[CAP] X + 2 * Z <= 14;
@BND( 0, Y, 6.5); @FREE( Z);
END
DUAL
LOOK ALL
GO
MODEL:
 MAX= 10 * DEMAND + 2 * MIX + 14 * CAP + 6.5 * Y_UB;
[X] DEMAND + MIX + CAP + X_LB = 2;
[Y] DEMAND - MIX + Y_LB + Y_UB = 3;
[Z] MIX + 2 * CAP = 1;
@FREE( MIX); @BND( -1e+30, CAP, 0); @BND( -1e+30, Y_UB, 0);
END
GO
MODEL:
SUBMODEL PAIR:
[P] MAX = 4 * U + V;
[Q] U + V <= 3;
ENDSUBMODEL
CALC:
@GENDUAL( PAIR);
ENDCALC
END
GO
MODEL:
MAX = 3 * A + 2 * B;
A + B <= 4.5;
@GIN( A);
END
DUAL
GO
HIDE Tiger 7
Tiger 7
DUAL
QUIT
