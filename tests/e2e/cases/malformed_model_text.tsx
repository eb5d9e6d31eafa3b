! Model texts the compiler refuses with its own message: an @function without its argument, an
! empty parenthesis, nesting past the operator stack, a stochastic declaration (no stochastic
! solver yet) and an @FILE of a device; each error leaves the script going on to the last model.
MODEL:
MAX = @EXP() * X;
X <= 1;
END
GO
MODEL:
MAX = () + X;
X <= 1;
END
GO
MODEL:
MAX = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((
X))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))));
X <= 1;
END
GO
MODEL:
MAX = X + Y;
X + Y <= 1;
@SPSTGVAR( 1, X);
END
GO
MODEL:
MAX = X;
X <= @FILE( '/dev/zero');
END
GO
MODEL:
MAX = X;
X <= 2;
END
TERSE
GO
QUIT
