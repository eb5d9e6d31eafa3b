import tarpo.Tarpd12;

/** Runs a command script of the modelling system from Java: the engine's help on MEM. */
public final class RunScript {
  public static void main(String[] args) {
    Object env = Tarpd12.ZKcreateEnvTpo();
    if (env == null) {
      System.err.println("the engine could not start");
      System.exit(1);
    }
    int rc = Tarpd12.ZKexecuteScriptTpo(env, "HELP MEM\nQUIT\n");
    Tarpd12.ZKdeleteEnvTpo(env);
    System.out.println("script result " + rc);
    System.exit(rc == 0 ? 0 : 1);
  }
}
