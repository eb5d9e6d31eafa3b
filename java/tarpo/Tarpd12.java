package tarpo;

/**
 * The callable modelling library for Java programs: command scripts run through the engine, with
 * pointers into Java arrays and string buffers and callbacks to static Java methods.
 *
 * <p>An environment is the object that {@link #ZKcreateEnvTpo()} returns; every other method takes
 * it first. After {@link #ZKdeleteEnvTpo(Object)} it is no longer valid, and methods given it
 * return 4. Results are those of the C library (0 success, 1 out of memory or the engine did not
 * run, 2 the log file did not open, 3 a required argument is null, 4 an unknown code, 5 no value
 * yet, 8 an unknown name, 9 the environment is running a script); 4 also stands for a null
 * argument or an environment that is not (or no longer) valid.
 *
 * <p>Callbacks are static methods of the class of the callback object, found by name:
 * a progress method {@code static int name(Object env, int reserved, Object callback)}, whose
 * non-zero result asks the engine to interrupt the run, and an error method
 * {@code static int name(Object env, int message, String text, Object callback)}, called once for
 * every engine message with its number and its lines (each ending in CR LF). They run inside
 * {@link #ZKexecuteScriptTpo(Object, String)}, on its thread. A progress method that does not
 * exist, or that throws, asks for an interrupt (and a missing one is then forgotten).
 */
public final class Tarpd12 {
  static {
    System.loadLibrary("Tarpj64_12");
  }

  private Tarpd12() {}

  /** A new environment, or null when it cannot be created. */
  public static native Object ZKcreateEnvTpo();

  /** Clears the pointers (handing their values back), deletes the environment. */
  public static native int ZKdeleteEnvTpo(Object env);

  /**
   * Runs the command script (lines separated by line ends). Registered double arrays hand their
   * values to the engine before the run and receive the engine's values after it. An empty script
   * gives 4.
   */
  public static native int ZKexecuteScriptTpo(Object env, String script);

  /** Diverts the engine's output to a new file at path until ZKcloseLogFileTpo. */
  public static native int ZKopenLogFileTpo(Object env, String path);

  /** Ends the log file. */
  public static native int ZKcloseLogFileTpo(Object env);

  /**
   * Registers the array as the next pointer; its number goes to number[0]. The engine reads and
   * writes at most values.length doubles through it.
   */
  public static native int ZKsetPointerTpo(Object env, double[] values, int[] number);

  /**
   * Registers the string buffer as the next pointer: the engine reads its current text (names, one
   * per line) and may write a text of at most capacity() + 1 bytes, which the buffer receives when
   * the pointers are cleared. Its number goes to number[0].
   */
  public static native int ZKsetPointerStringTpo(Object env, StringBuffer text, int[] number);

  /** Hands every pointer's memory back to its array or buffer and forgets the pointers. */
  public static native int ZKclearPointersTpo(Object env);

  /** Installs the progress method; a null method or callback object removes it. */
  public static native int ZKsetCallbackSolverTpo(Object env, String method, Object callback);

  /** Installs the error method; a null method or callback object removes it. */
  public static native int ZKsetCallbackErrorTpo(Object env, String method, Object callback);

  /** Integer progress value of code 0 to 8 into value[0]. */
  public static native int ZKgetCallbackInfoIntTpo(Object env, int code, int[] value);

  /** Double progress value of code 9 to 12 into value[0]; 5 (value[0] unchanged) until reported. */
  public static native int ZKgetCallbackInfoDoubleTpo(Object env, int code, double[] value);

  /** Incumbent values of a variable or attribute into values (one per member). */
  public static native int ZKgetCallbackVarPrimalTpo(Object env, String name, double[] values);
}
