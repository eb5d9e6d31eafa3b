! The first model of the README, exactly as it stands there: keep the two in step.
MODEL:
TITLE Furniture;
[PROFIT]   MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
END
GO
QUIT
