#!/usr/bin/env python3
"""Checks that the solver library calls its own exported functions only where a listed reason
says it must.

An export (a C function ZK... that the library defines) is the boundary for callers outside the
library: it checks the handle, catches every exception and, for the solves, reads the user's
parameters. Inside the library a caller uses the internal routine behind it. Every reference an
object file of clib makes to an export the library defines is found from the object's
relocations (a call, also one within the export's own file, or the export's address put in a
table), outside the debug and unwind sections; each must be listed in the allow-list beside this
script (export_calls_allowed.txt: source file, export, reason), and each listed line must still
be found, so that the list stays short and true.

  check_export_calls.py BUILD [ROOT]  check the object files under the build folder BUILD of
                                      the source tree ROOT (default: the current folder); exit 1
                                      and list the references that are not allowed and the
                                      allowed ones that are gone
  check_export_calls.py --self-test   show that an added internal call of an export is found
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

from allowed_list import read_allowed

OBJECTS = 'clib/CMakeFiles/zk_*.dir/*/*.o'
ALLOWED = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'export_calls_allowed.txt')
EXPORT = re.compile(r'ZK[A-Za-z]\w*$')


def source_of(build, obj):
    """clib/<folder>/<file>.cpp for the object clib/CMakeFiles/zk_<folder>.dir/<folder>/<file>.cpp.o."""
    folder, name = os.path.relpath(obj, build).split(os.sep)[-2:]
    return f'clib/{folder}/{name[:-2]}'


def defined_exports(obj):
    found = set()
    for line in subprocess.check_output(['nm', '--defined-only', obj], text=True).splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] == 'T' and EXPORT.match(fields[2]):
            found.add(fields[2])
    return found


def referenced_names(obj):
    """The symbols named by relocations of the object's code and data sections."""
    names, section = set(), ''
    for line in subprocess.check_output(['objdump', '-r', obj], text=True).splitlines():
        if line.startswith('RELOCATION RECORDS FOR'):
            section = line.split('[', 1)[1].split(']', 1)[0]
            continue
        fields = line.split()
        if len(fields) == 3 and not ('debug' in section or 'eh_frame' in section):
            names.add(re.split(r'[-+]0x', fields[2])[0])
    return names


def export_references(build, root):
    """Sorted (source file, export) pairs of the library's references to its own exports."""
    exports, refs = set(), {}
    for obj in sorted(glob.glob(os.path.join(build, OBJECTS))):
        source = source_of(build, obj)
        if not os.path.exists(os.path.join(root, source)):
            continue  # the object of a source that has moved away
        exports |= defined_exports(obj)
        refs[source] = referenced_names(obj)
    return sorted((source, name) for source, names in refs.items() for name in names
                  if name in exports)


def findings(refs, allowed):
    """Lines for the references not allowed and the allowed ones not found."""
    found = [f'{source} -> {name}' for source, name in refs if (source, name) not in allowed]
    gone = set(allowed) - set(refs)
    found += [f'{source} -> {name}: allowed but no longer found' for source, name in sorted(gone)]
    return found


def check(build, root):
    refs = export_references(build, root)
    if not refs and not glob.glob(os.path.join(build, OBJECTS)):
        print(f'no object files under {build}')
        return 1
    found = findings(refs, read_allowed(ALLOWED, 'a source, an export'))
    for line in found:
        print(line)
    print(len(found), 'internal references to exports not in', os.path.basename(ALLOWED))
    return 1 if found else 0


def self_test():
    """One folder defines two exports, the first calling the second in its own file; another
    folder calls the first. Only the allowed reference is left out."""
    units = {
        'model': 'extern "C" __attribute__((visibility("default"))) int ZKinner(int a) {\n'
                 '  return a + 1;\n}\n'
                 'extern "C" __attribute__((visibility("default"))) int ZKouter(int a) {\n'
                 '  return ZKinner(a) * 2;\n}\n',
        'io': 'extern "C" int ZKouter(int);\nint io_call(int a) { return ZKouter(a); }\n',
    }
    with tempfile.TemporaryDirectory() as root:
        build = os.path.join(root, 'build')
        for folder, code in units.items():
            os.makedirs(os.path.join(root, 'clib', folder))
            cpp = os.path.join(root, 'clib', folder, folder + '_unit.cpp')
            with open(cpp, 'w') as f:
                f.write(code)
            out = os.path.join(build, 'clib', 'CMakeFiles', f'zk_{folder}.dir', folder)
            os.makedirs(out)
            subprocess.check_call(['c++', '-O2', '-fPIC', '-c', cpp, '-o',
                                   os.path.join(out, folder + '_unit.cpp.o')])
        refs = export_references(build, root)
    allowed = {('clib/io/io_unit.cpp', 'ZKouter'): 'a reason',
               ('clib/io/io_unit.cpp', 'ZKgone'): 'a call since removed'}
    found = findings(refs, allowed)
    expected = ['clib/model/model_unit.cpp -> ZKinner',
                'clib/io/io_unit.cpp -> ZKgone: allowed but no longer found']
    if found != expected:
        print('self-test failed: found', found, 'instead of', expected)
        return 1
    print('self-test: the internal calls of exports are found')
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) not in (2, 3):
        print(__doc__)
        return 2
    return check(argv[1], argv[2] if len(argv) == 3 else '.')


if __name__ == '__main__':
    sys.exit(main(sys.argv))
