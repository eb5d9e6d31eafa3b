! A misspelt attribute in DATA: the new name is a scalar, and the message says which name it was.
MODEL:
SETS:
  S /1..3/: COST, X;
ENDSETS
DATA:
  COSTT = 1 2 3;
ENDDATA
MIN = @SUM(S(I): COST(I) * X(I));
@FOR(S(I): X(I) >= 1);
END
GO
QUIT
