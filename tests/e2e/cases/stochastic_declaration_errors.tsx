! Refused stochastic declarations and scenario functions, each ending its model's run with its
! message: a random parameter at stage 0 (status 81), a stage given twice (82), a negative standard
! deviation (86), a distribution of a variable not declared random (92), a correlation of 1.2
! (96), a scenario probability asked for scenario 0 (98) and a scenario number that is no
! integer (97).
MODEL:
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGRNDV(0, R);
END
GO
MODEL:
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGVAR(1, X);
END
GO
MODEL:
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGRNDV(1, R); @SPDISTNORM(10, -1, R);
END
GO
MODEL:
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPDISTNORM(10, 2, R);
END
GO
MODEL:
MIN = X + Y; X + Y >= R + S;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGRNDV(1, R); @SPSTGRNDV(1, S);
@SPDISTNORM(10, 2, R); @SPDISTNORM(10, 2, S); @SPCORRPEARSON(R, S, 1.2);
END
GO
MODEL:
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGRNDV(1, R);
@SPTABLESHAPE('DEMAND', 2, 1);
@SPTABLEOUTC('DEMAND', 0.5, 4); @SPTABLEOUTC('DEMAND', 0.5, 6);
@SPTABLERNDV('DEMAND', R);
CALC:
@SET('TERSEO', 2);
@SOLVE();
@WRITE('Scenario 1 probability: ', @SPPRBSCENE(1), @NEWLINE(1));
@WRITE(@SPPRBSCENE(0));
ENDCALC
END
GO
MODEL:
SETS: S /1..2/: D, P; ENDSETS
DATA: D = 4 6; P = 0.5 0.5; ENDDATA
MIN = X + Y; X + Y >= R;
@SPSTGVAR(0, X); @SPSTGVAR(1, Y); @SPSTGRNDV(1, R);
@SPDISTTABLE(D, R, P);
CALC:
@SET('TERSEO', 2);
@SOLVE();
@SPLOADSCENE(1.5);
ENDCALC
END
GO
QUIT
