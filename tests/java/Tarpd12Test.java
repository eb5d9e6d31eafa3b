import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import tarpo.Tarpd12;

/**
 * The Java interface from Java: an environment runs scripts, engine messages reach the error
 * method, pointers keep and hand back the values and texts of Java arrays and string buffers,
 * progress values are read by type, and a deleted environment is refused. Prints what failed and
 * exits with 1 when anything did.
 */
public final class Tarpd12Test {
  private static int failures = 0;
  private static final List<Integer> numbers = new ArrayList<>();
  private static final List<String> texts = new ArrayList<>();

  private static void check(boolean ok, String what) {
    if (!ok) {
      System.out.println("FAILED: " + what);
      ++failures;
    }
  }

  public static int onError(Object env, int message, String text, Object callback) {
    numbers.add(message);
    texts.add(text);
    return 0;
  }

  public static int onErrorThrowing(Object env, int message, String text, Object callback) {
    numbers.add(-message);
    throw new IllegalStateException("thrown inside the error method");
  }

  public static void main(String[] args) throws Exception {
    Path folder = Files.createTempDirectory("tarpd12_java_");
    Object env = Tarpd12.ZKcreateEnvTpo();
    check(env != null, "an environment is created");
    Tarpd12Test callback = new Tarpd12Test();

    // The engine's output goes to a log file; messages reach the error method.
    check(Tarpd12.ZKopenLogFileTpo(env, folder.resolve("run.log").toString()) == 0, "log opens");
    check(Tarpd12.ZKsetCallbackErrorTpo(env, "onError", callback) == 0, "error method set");
    check(Tarpd12.ZKexecuteScriptTpo(env, "XYZ\nQUIT\n") == 0, "script runs");
    check(numbers.equals(List.of(117)), "message 117 received, got " + numbers);
    check(texts.size() == 1
              && texts.get(0).equals(
                  "  Invalid command: XYZ\r\n  Type 'COM' to see valid commands.\r\n \r\n"),
        "message text, got " + texts);
    check(Tarpd12.ZKexecuteScriptTpo(env, "") == 4, "an empty script gives 4");
    check(Tarpd12.ZKexecuteScriptTpo(env, null) == 4, "a null script gives 4");

    // Pointers: numbers from 1, values and texts kept through a run and handed back on clearing.
    double[] values = {1.5, 2.5};
    int[] number = {0};
    check(Tarpd12.ZKsetPointerTpo(env, values, number) == 0 && number[0] == 1, "pointer 1");
    StringBuffer names = new StringBuffer(16);
    names.append("A\nB");
    check(Tarpd12.ZKsetPointerStringTpo(env, names, number) == 0 && number[0] == 2, "pointer 2");
    check(Tarpd12.ZKexecuteScriptTpo(env, "GENL\nQUIT\n") == 0, "script with pointers runs");
    check(values[0] == 1.5 && values[1] == 2.5, "values kept through the run");
    check(Tarpd12.ZKclearPointersTpo(env) == 0, "pointers cleared");
    check(names.toString().equals("A\nB"), "text handed back, got " + names);
    check(Tarpd12.ZKclearPointersTpo(env) == 0, "clearing nothing");
    check(Tarpd12.ZKsetPointerTpo(env, values, number) == 0 && number[0] == 1, "numbers restart");
    check(Tarpd12.ZKsetPointerTpo(env, null, number) == 4, "a null array gives 4");

    // Progress values by type.
    int[] count = {-1};
    double[] value = {-1.0};
    check(Tarpd12.ZKgetCallbackInfoIntTpo(env, 9, count) == 4, "integer code 9 gives 4");
    check(Tarpd12.ZKgetCallbackInfoDoubleTpo(env, 3, value) == 4, "double code 3 gives 4");
    check(Tarpd12.ZKgetCallbackInfoDoubleTpo(env, 11, value) == 5 && value[0] == -1.0,
        "no bound yet, array untouched");
    check(Tarpd12.ZKgetCallbackInfoIntTpo(env, 0, count) == 0 && count[0] == 0, "no variables");
    check(Tarpd12.ZKgetCallbackInfoDoubleTpo(env, 10, value) == 0 && value[0] == 0.0,
        "objective 0");
    check(Tarpd12.ZKgetCallbackVarPrimalTpo(env, "X", value) == 5, "no incumbent values");

    // An error method that throws, and one that does not exist: the script runs on.
    check(Tarpd12.ZKsetCallbackErrorTpo(env, "onErrorThrowing", callback) == 0, "throwing set");
    check(Tarpd12.ZKexecuteScriptTpo(env, "ABC\nQUIT\n") == 0, "script with a throwing method");
    check(numbers.get(numbers.size() - 1) == -117, "throwing method called");
    check(Tarpd12.ZKsetCallbackErrorTpo(env, "noSuchMethod", callback) == 0, "missing method set");
    check(Tarpd12.ZKexecuteScriptTpo(env, "ABC\nDEF\nQUIT\n") == 0, "script with a missing method");
    check(Tarpd12.ZKsetCallbackSolverTpo(env, "onProgress", null) == 0, "no progress object");
    check(Tarpd12.ZKcloseLogFileTpo(env) == 0, "log closes");

    // A deleted environment is refused.
    check(Tarpd12.ZKdeleteEnvTpo(env) == 0, "environment deleted");
    check(Tarpd12.ZKdeleteEnvTpo(env) == 4, "deleted twice gives 4");
    check(Tarpd12.ZKexecuteScriptTpo(env, "QUIT") == 4, "a deleted environment gives 4");
    check(Tarpd12.ZKexecuteScriptTpo(Long.valueOf(123456), "QUIT") == 4, "an unknown handle");
    check(Tarpd12.ZKdeleteEnvTpo(null) == 4, "a null environment gives 4");

    Files.deleteIfExists(folder.resolve("run.log"));
    Files.deleteIfExists(folder);
    System.exit(failures == 0 ? 0 : 1);
  }
}
