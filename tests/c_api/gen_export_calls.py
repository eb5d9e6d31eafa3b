#!/usr/bin/env python3
"""Writes the call table of every exported function of the solver library.

Usage: gen_export_calls.py <zunka.h> <output.cpp>

Each ZK_API prototype of the public header becomes one row of the table that
every_export_test.cpp drives: the export's name, the kind of each parameter (which
decides the extreme values the test passes) and a routine that makes the call from a
record of argument slots. A parameter whose type the script does not know stops the
build with the export's name, so a new export is either covered or noticed.
"""
import re
import sys

# Integers that give the length of an array argument: the test passes a huge value of
# these only with NULL arrays (a huge count with a short array is the caller's fault).
COUNT_NAMES = {
    "count", "n", "m", "nnz", "nCons", "nObjs", "nVars", "nNums", "codeLen", "cones",
    "sets", "blocks", "stages", "nobj", "size", "length", "num_cols", "num_rows",
    "num_qc_blocks", "num_nz", "num_qc_nz", "num_nlp_nz", "nSVars", "nStocPars",
}
# Character arrays indexed by a count (type letters), not NUL-terminated texts.
CHAR_ARRAY_NAMES = {"types", "conTypes", "varTypes"}
# Exports that take the address of a handle to free it.
OWNER_EXPORTS = {"ZKdeleteEnv", "ZKdeleteModel", "ZKdisposeRG", "ZKsampDelete"}
HANDLE_KINDS = {
    "SolverEnv*": "kEnv",
    "RandomGenerator*": "kGenerator",
    "Sampler*": "kSampler",
}
OWNER_KINDS = {
    "SolverEnv**": "kEnvOwner",
    "SolverModel**": "kModelOwner",
    "RandomGenerator**": "kGeneratorOwner",
    "Sampler**": "kSamplerOwner",
}
NUMERIC_BUFFERS = {"int*", "constint*", "double*", "constdouble*", "float*", "char*"}
OPAQUE_POINTERS = {
    "void*", "void**", "double**", "constParamDescriptor*", "constExternalSolverTable*",
}
MAX_SLOTS = 32  # kMaxSlots of export_calls.h
RETURN_TYPES = {"int", "void", "double", "SolverEnv*", "SolverModel*", "RandomGenerator*",
                "Sampler*"}


def fail(message):
    sys.stderr.write("gen_export_calls.py: " + message + "\n")
    sys.exit(1)


def split_param(text):
    match = re.fullmatch(r"(.*?)(\w+)", text.strip(), flags=re.S)
    if not match:
        fail("cannot read the parameter '%s'" % text)
    return match.group(1).replace(" ", ""), match.group(2), " ".join(match.group(1).split())


def classify(export, ctype, name, spelled_type, callbacks, seen_model, has_work_array):
    """The kind of one parameter and the C expression that reads it from slot `i`."""
    if ctype == "SolverModel*":
        return ("kModel" if not seen_model else "kSecondModel",
                "static_cast<SolverModel *>(s.p[{i}])")
    if ctype in HANDLE_KINDS:
        return HANDLE_KINDS[ctype], "static_cast<%s>(s.p[{i}])" % ctype.replace("*", " *")
    if ctype in OWNER_KINDS:
        if export in OWNER_EXPORTS:
            return OWNER_KINDS[ctype], "static_cast<%s>(s.p[{i}])" % ctype.replace("**", " **")
        return "kOpaque", "static_cast<%s>(s.p[{i}])" % ctype.replace("**", " **")
    if ctype == "int":
        is_count = name in COUNT_NAMES or has_work_array
        return ("kCount" if is_count else "kInt"), "static_cast<int>(s.i[{i}])"
    if ctype == "double":
        return "kDouble", "s.d[{i}]"
    if ctype == "char":
        return "kChar", "static_cast<char>(s.i[{i}])"
    if ctype == "constchar*":
        kind = "kCharArray" if name in CHAR_ARRAY_NAMES else "kText"
        return kind, "static_cast<const char *>(s.p[{i}])"
    if ctype in ("char**", "char*const*"):
        # Getters fill an array of pointers; the others read an array of names.
        kind = "kOpaque" if export.startswith("ZKget") else "kNames"
        return kind, "static_cast<char **>(s.p[{i}])"
    if ctype in NUMERIC_BUFFERS:
        spelled = ctype.replace("const", "const ").replace("*", " *")
        return "kBuffer", "static_cast<%s>(s.p[{i}])" % spelled
    if ctype in OPAQUE_POINTERS:
        spelled = ctype.replace("const", "const ").replace("*", " *", 1)
        return "kOpaque", "reinterpret_cast<%s>(s.p[{i}])" % spelled
    if ctype in callbacks:
        return "kCallback", "s.p[{i}] ? &Harmless<%s>::call : nullptr" % ctype
    fail("%s: no extreme values known for the parameter '%s %s'" % (export, spelled_type, name))


def main():
    if len(sys.argv) != 3:
        fail("usage: gen_export_calls.py <zunka.h> <output.cpp>")
    header = open(sys.argv[1], encoding="utf-8").read()
    source = re.sub(r"/\*.*?\*/", " ", header, flags=re.S)
    source = re.sub(r"//[^\n]*", " ", source)
    source = re.sub(r"^\s*#.*$", " ", source, flags=re.M)
    callbacks = set(re.findall(r"typedef\s+\w+\s*\(\s*\*\s*(\w+)\s*\)", source))
    prototypes = re.findall(r"\bZK_API\s+([^;{]*?)\s*\(([^)]*)\)\s*;", source, flags=re.S)
    declared = len(re.findall(r"\bZK_API\b", source))
    if declared != len(prototypes):
        fail("%d ZK_API declarations but only %d prototypes read" % (declared, len(prototypes)))

    rows = []
    for head, params in prototypes:
        match = re.fullmatch(r"(.*?)\s*\b(ZK\w+)", " ".join(head.split()))
        if not match:
            fail("cannot read the export '%s'" % head)
        ret, export = match.group(1).replace(" ", ""), match.group(2)
        if ret not in RETURN_TYPES:
            fail("%s: unknown return type '%s'" % (export, match.group(1)))
        params = [p for p in params.split(",") if p.strip() and p.strip() != "void"]
        parsed = [split_param(p) for p in params]
        if len(parsed) > MAX_SLOTS:
            fail("%s: more than %d parameters" % (export, MAX_SLOTS))
        has_work_array = any(name == "array" for _, name, _ in parsed)
        kinds, args, names, seen_model = [], [], [], False
        for i, (ctype, name, spelled) in enumerate(parsed):
            kind, expr = classify(export, ctype, name, spelled, callbacks, seen_model,
                                  has_work_array)
            seen_model = seen_model or ctype == "SolverModel*"
            kinds.append("Kind::" + kind)
            args.append(expr.format(i=i))
            names.append('"%s"' % name)
        call = "%s(%s)" % (export, ", ".join(args))
        body = "(void)%s;" % call if ret != "void" else "%s;" % call
        rows.append('  {"%s", {%s}, {%s}, [](const Slots &s) { %s }},' %
                    (export, ", ".join(kinds), ", ".join(names), body))
    if len({row.split('"')[1] for row in rows}) != len(rows):
        fail("an export is declared twice")

    out = [
        "// Generated by tests/c_api/gen_export_calls.py from include/zunka.h: do not edit.",
        '#include "tests/c_api/export_calls.h"',
        "",
        "namespace zkexports {",
        "",
        "const std::vector<ExportEntry> &exportTable() {",
        "  static const std::vector<ExportEntry> table = {",
    ]
    out += rows
    out += ["  };", "  return table;", "}", "", "}  // namespace zkexports", ""]
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
