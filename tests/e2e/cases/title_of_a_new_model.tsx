! A title belongs to the model text that gives it: the second model has no TITLE statement, so
! its solution report shows no title.
MODEL:
TITLE First;
MAX = X;
X <= 3;
END
GO
MODEL:
MAX = Y;
Y <= 2;
END
GO
QUIT
