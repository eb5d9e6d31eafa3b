import tarpo.Tarpd12;

/**
 * Runs a model from Java with its data in Java arrays: the model reads its data from numbered
 * pointers and writes its solution back through them (examples/pointer_model.c does the same
 * from C).
 *
 * <p>A workshop makes products A, B and C, each with a profit, the hours it takes and a limit on
 * how many can be sold; the workshop has 130 hours. The model's DATA section takes PROFIT, HOURS
 * and LIMIT from pointer 1 (product by product), CAPACITY from pointer 2, and after the solve
 * writes MAKE to pointer 3, the hours used to pointer 4 and the solver's status to pointer 5 (0:
 * global optimum). The answer: make 60 of A, 5 of B and 40 of C, using all 130 hours.
 */
public final class PointerModel {
  private static final String MODEL =
      """
      MODEL:
      SETS:
      PRODUCT / A B C /: PROFIT, HOURS, LIMIT, MAKE;
      ENDSETS
      MAX = @SUM(PRODUCT(P): PROFIT(P) * MAKE(P));
      USED = @SUM(PRODUCT(P): HOURS(P) * MAKE(P));
      USED <= CAPACITY;
      @FOR(PRODUCT(P): MAKE(P) <= LIMIT(P));
      DATA:
      PROFIT, HOURS, LIMIT = @POINTER(1);
      CAPACITY = @POINTER(2);
      @POINTER(3) = MAKE;
      @POINTER(4) = USED;
      @POINTER(5) = @STATUS();
      ENDDATA
      END
      TERSE
      GO
      QUIT
      """;

  public static void main(String[] args) {
    double[] data = {20, 1, 60, 30, 2, 50, 24, 1.5, 40}; // profit, hours, limit of A, B, C
    double[] capacity = {130};
    double[] make = {-1, -1, -1};
    double[] used = {-1};
    double[] status = {-1};
    Object env = Tarpd12.ZKcreateEnvTpo();
    if (env == null) {
      System.err.println("the engine could not start");
      System.exit(1);
    }
    int[] number = {0};
    int rc = 0;
    for (double[] memory : new double[][] {data, capacity, make, used, status}) {
      if (rc == 0) rc = Tarpd12.ZKsetPointerTpo(env, memory, number);
    }
    if (rc == 0) rc = Tarpd12.ZKexecuteScriptTpo(env, MODEL);
    Tarpd12.ZKdeleteEnvTpo(env);
    if (rc != 0) {
      System.err.println("script result " + rc);
      System.exit(1);
    }
    System.out.println("status " + number(status[0]) + " make A " + number(make[0]) + " B "
        + number(make[1]) + " C " + number(make[2]) + " hours " + number(used[0]));
    System.exit(status[0] == 0 ? 0 : 1);
  }

  /** The value as C's %g shows the whole numbers this model has: without a decimal point. */
  private static String number(double value) {
    return value == Math.rint(value) ? Long.toString((long) value) : Double.toString(value);
  }
}
