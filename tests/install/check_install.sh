#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a programmer would, with nothing but the
# installed files: the C examples compiled with pkg-config alone (against the shared and the
# static solver library and the callable modelling library), a CMake project that finds the
# package with find_package alone, and the Java examples with the installed jar alone; each
# example's answer is checked. Nothing may lead back into the build tree.
# Arguments: build folder, examples folder, work folder, C compiler. ZK_CLIENT_FLAGS holds flags
# the clients must be built with (the sanitizers when the libraries carry them), ZK_JAVA_PRELOAD
# a run time the Java virtual machine must load first.
set -euo pipefail
build=$1
examples=$2
work=$3
cc=$4
flags=${ZK_CLIENT_FLAGS:-}
prefix=$work/prefix
# The two smallest programs lie in the CMake client's project.
programs=$examples/cmake_client
rm -rf "$work"
mkdir -p "$work"
unset LD_LIBRARY_PATH
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
libdir=$prefix/lib
export PKG_CONFIG_PATH=$libdir/pkgconfig

fail() { echo "FAILED: $*"; exit 1; }

# No installed file may name the build tree in its run path.
for f in "$libdir"/*.so "$prefix"/bin/runtarpo; do
  if readelf -d "$f" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
    fail "$f names the build tree in its run path"
  fi
done

# The nonlinear solver module lies beside the solver library, where the library looks first.
[ -f "$libdir/libzunka64_6_1_nlp.so" ] || fail "no nonlinear solver module beside the solver library"

expect() {  # expect <what> <text> <command...>: runs the command, its output must hold the text
  local what=$1 text=$2
  shift 2
  local out
  out=$("$@" 2>&1) || fail "$what: exit status $? with output: $out"
  grep -qF -- "$text" <<< "$out" || fail "$what: no '$text' in: $out"
}

# C against the shared solver library.
"$cc" $flags "$programs/small_lp.c" -o "$work/small_lp" $(pkg-config --cflags --libs zunka) \
  -Wl,-rpath,"$(pkg-config --variable=libdir zunka)"
expect "small_lp (shared)" "objective 11 x 3 y 1" "$work/small_lp"

# C against the static solver library: the program does not load the shared one.
"$cc" $flags "$programs/small_lp.c" -o "$work/small_lp_static" \
  $(pkg-config --static --cflags --libs zunka-static)
expect "small_lp (static)" "objective 11 x 3 y 1" "$work/small_lp_static"
if ldd "$work/small_lp_static" | grep -q zunka64_6_1; then fail "the static program loads the shared library"; fi

# A linear and then an integer solve of one model, with their solutions read back.
"$cc" $flags "$examples/lp_and_mip.c" -o "$work/lp_and_mip" $(pkg-config --cflags --libs zunka) \
  -Wl,-rpath,"$(pkg-config --variable=libdir zunka)"
expect "lp_and_mip LP" "LP status 2 objective 41.25 x 2.25 y 3.75" "$work/lp_and_mip"
expect "lp_and_mip LP duals" "LP duals 1.25 0.75 slacks 0 0" "$work/lp_and_mip"
expect "lp_and_mip MIP" "MIP status 1 objective 40 x 0 y 5" "$work/lp_and_mip"

# C against the callable modelling library, which loads the engine and the solver library.
"$cc" $flags "$programs/run_script.c" -o "$work/run_script" $(pkg-config --cflags --libs tarpd) \
  -Wl,-rpath,"$(pkg-config --variable=libdir tarpd)"
expect "run_script" "script result 0" "$work/run_script"
# A model that takes its data from the program's memory and writes its solution back into it.
pointer_answer="status 0 make A 60 B 5 C 40 hours 130"
"$cc" $flags "$examples/pointer_model.c" -o "$work/pointer_model" \
  $(pkg-config --cflags --libs tarpd) -Wl,-rpath,"$(pkg-config --variable=libdir tarpd)"
expect "pointer_model" "$pointer_answer" "$work/pointer_model"

# The runner as installed, started in a folder of its own: the example script holds its model.
expect "runtarpo" "MEM" "$prefix/bin/runtarpo" "$examples/hello.tsx"
mkdir -p "$work/elsewhere"
expect "runtarpo from another folder" "Total cost: 161" bash -c 'cd "$1" && "$2" "$3"' - \
  "$work/elsewhere" "$prefix/bin/runtarpo" "$examples/transport.tsx"
# A nonlinear solve loads the solver module installed beside the library, not the build tree's.
expect "runtarpo nonlinear" "Local optimal solution found." "$prefix/bin/runtarpo" \
  "$(dirname "$0")/nonlinear.tsx"
expect "runtarpo nonlinear module" "file=$libdir/libzunka64_6_1_nlp.so" \
  env LD_DEBUG=files "$prefix/bin/runtarpo" "$(dirname "$0")/nonlinear.tsx"

# A CMake project that finds the package, copied out of the examples as a project of one's own.
cp -r "$examples/cmake_client" "$work/client_source"
cmake -S "$work/client_source" -B "$work/client" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" > "$work/client.log"
cmake --build "$work/client" >> "$work/client.log"
expect "cmake client small_lp" "objective 11 x 3 y 1" "$work/client/small_lp"
expect "cmake client run_script" "script result 0" "$work/client/run_script"

# Java with the installed jar and native library.
jar=$prefix/share/java/Tarpd12.jar
mkdir -p "$work/java"
javac -cp "$jar" -d "$work/java" "$examples/java/RunScript.java" "$examples/java/PointerModel.java"
java_env=()
if [ -n "${ZK_JAVA_PRELOAD:-}" ]; then
  java_env=(env LD_PRELOAD="$ZK_JAVA_PRELOAD"
            ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1)
fi
expect "java RunScript" "script result 0" "${java_env[@]}" java -Djava.library.path="$libdir" \
  -cp "$jar:$work/java" RunScript
expect "java PointerModel" "$pointer_answer" "${java_env[@]}" java -Djava.library.path="$libdir" \
  -cp "$jar:$work/java" PointerModel
echo "installed clients work"
