! A comment of the model runs to the next ";". The comment line below has none, so it takes in
! the objective on the next line: the compiler warns, naming both lines, and the model is solved
! without an objective. The second model ends its comment and gets its objective back.
MODEL:
! the profit
MAX = 20 * TABLES + 30 * CHAIRS;
TABLES + 2 * CHAIRS <= 120;
TABLES <= 60;
CHAIRS <= 50;
END
GO
MODEL:
! the profit;
MAX = 20 * TABLES + 30 * CHAIRS;
TABLES + 2 * CHAIRS <= 120;
TABLES <= 60;
CHAIRS <= 50;
END
GO
QUIT
