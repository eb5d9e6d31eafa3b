! The deterministic equivalent and the scenario models are those of a stochastic program: a model
! without stochastic declarations is refused by XDETEQ, SCENE and @GENXDET with message 317, and
! SCENE refuses an index that is not whole before it looks at the model.
MODEL:
[PROFIT]   MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
END
XDETEQ
SCENE 1
SCENE 1.5
MODEL:
[PROFIT]   MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
CALC:
@GENXDET();
ENDCALC
END
GO
QUIT
