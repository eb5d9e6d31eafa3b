! Model entry, the numbered listing, alteration of lines and deletion.
MODEL:
  MAX = 20 * A + 30 * C;
  A <= 60;
  C <= 50;
  12]  A + 2 * c <= 120;
END
LOOK ALL
ALT 2 4 'c'C'
ALT 1 'Z'
DEL 3
LOOK 1 3
SAVE model_look_alt.mod
MODEL:
END
TAKE model_look_alt.mod
LOOK ALL
QUIT
