! VECTOR writes the generated model in vector form: a binary with type code 1 and bounds 0 and 1,
! a general integer with its bounds, an infinite bound as 1e+30, the objective constant after
! the sum. The listed text, entered as a model, solves to the model's optimum (14). A quadratic
! model writes nothing.
MODEL:
TITLE Two by two;
[OBJ] MAX = 5 * X + 4 * Y + W - 3;
[C1] 6 * X + 4 * Y + W <= 24;
[C2] X + 2 * Y >= 1;
[C3] Y - W = 0;
@BIN( X); @GIN( Y); @BND( -2, Y, 3.5);
END
VECTOR
GO
MODEL:
TITLE Two by two;

 SETS:
    COL: OBJ, SLB, SUB, TYPEC, X;
    ROW: RHS, TYPER;
    NONZ( ROW, COL): COEF;
 ENDSETS

 DATA:
    COL, OBJ, SLB, SUB, TYPEC =
       X, 5, 0, 1, 1
       Y, 4, -2, 3.5, 2
       W, 1, 0, 1e+30, 3
    ;

    ROW, RHS, TYPER =
       C1, 24, 1
       C2, 1, -1
       C3, 0, 0
    ;

    NONZ, COEF =
       C1, X, 6
       C2, X, 1
       C1, Y, 4
       C2, Y, 2
       C3, Y, 1
       C1, W, 1
       C3, W, -1
    ;
 ENDDATA

 MAX = @SUM( COL( J): OBJ( J) * X( J)) - 3;

 @FOR( ROW( I) | TYPER( I) #GT# 0:
    @SUM( NONZ( I, J): COEF( I, J) * X( J)) <= RHS( I)
 );

 @FOR( ROW( I) | TYPER( I) #EQ# 0:
    @SUM( NONZ( I, J): COEF( I, J) * X( J)) = RHS( I)
 );

 @FOR( ROW( I) | TYPER( I) #LT# 0:
    @SUM( NONZ( I, J): COEF( I, J) * X( J)) >= RHS( I)
 );

 @FOR( COL( J) | TYPEC( J) #LT# 3:
    @GIN( X( J))
 );

 @FOR( COL( J):
    @BND( SLB( J), X( J), SUB( J))
 );

END
GO
MODEL:
MIN = X * X + Y;
X + Y >= 2;
END
VECTOR
QUIT
