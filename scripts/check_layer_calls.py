#!/usr/bin/env python3
"""Checks that the layers of the solver library and of the model engine call only downwards.

Every function that an object file of a layer calls and that the same library defines must be
defined in the same layer or a lower one; layers of one rank (the sibling solver engines, the
engine's settings, io and language) never call each other. Includes are already checked by the
build; this catches a call through a declaration that sits lower than its definition. Where the
engine's run goes upward by design it goes through the services record of the state record
(engine/core/tpo_services.h), which no object file names.

  check_layer_calls.py BUILD [ROOT]  check the object files under the build folder BUILD of the
                                     source tree ROOT (default: the current folder); exit 1 and
                                     list the calls that go the wrong way
  check_layer_calls.py --self-test   show that an upward call of a C++ function is found
"""
import collections
import glob
import os
import subprocess
import sys
import tempfile

# (source folder, object folder of a layer, rank of each layer)
LIBRARIES = [
    ('clib', 'clib/CMakeFiles/zk_{0}.dir/{0}',
     {'core': 0, 'model': 1, 'simplex': 2, 'barlink': 2, 'nlp': 2, 'io': 2, 'presolve': 2,
      'dispatch': 3, 'mip': 4, 'iis': 4, 'sampling': 4, 'global': 5, 'stochastic': 6, 'api': 7}),
    ('engine', 'engine/CMakeFiles/tarpo_engine_{0}.dir/{0}',
     {'core': 0, 'settings': 1, 'io': 1, 'language': 1, 'interpreter': 2, 'generator': 3,
      'display': 4, 'datalinks': 5, 'solve': 6, 'calc': 7, 'commands': 8}),
]


def symbols(obj):
    """The functions the object file defines and those it calls, by their mangled names (a
    demangled name holds blanks and would not split into nm's fields)."""
    defined, called = set(), set()
    for line in subprocess.check_output(['nm', obj], text=True).splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in ('T', 'W'):
            defined.add(fields[2])
        elif len(fields) == 2 and fields[0] == 'U':
            called.add(fields[1])
    return defined, called


def demangled(name):
    return subprocess.check_output(['c++filt', name], text=True).strip()


def upward_calls(build, root, source, objects, rank):
    """Lines 'layer/object -> layer: function' for the library's calls against its order."""
    where = {}
    calls = collections.defaultdict(set)
    for layer in rank:
        for obj in sorted(glob.glob(os.path.join(build, objects.format(layer), '*.o'))):
            name = os.path.basename(obj)
            if not os.path.exists(os.path.join(root, source, layer, name[:-2])):
                continue  # the object of a source that has moved away
            defined, called = symbols(obj)
            for s in defined:
                where.setdefault(s, layer)
            calls[(layer, name)] |= called
    if not where:
        return [f'{source}: no object files under {build}']
    found = []
    for (layer, name), called in sorted(calls.items()):
        for s in sorted(called):
            at = where.get(s)
            if at is not None and at != layer and rank[at] >= rank[layer]:
                found.append(f'{source}/{layer}/{name} -> {at}: {demangled(s)}')
    return found


def check(build, root):
    found = []
    for source, objects, rank in LIBRARIES:
        found += upward_calls(build, root, source, objects, rank)
    for line in found:
        print(line)
    print(len(found), 'calls against the layer order')
    return 1 if found else 0


def self_test():
    """A lower layer calls a function of two parameters that a higher one defines."""
    source, objects, rank = LIBRARIES[1]
    with tempfile.TemporaryDirectory() as root:
        build = os.path.join(root, 'build')
        units = {'core': 'int upper(int, double); int lower() { return upper(1, 2.0); }\n',
                 'calc': 'int upper(int a, double b) { return a + static_cast<int>(b); }\n'}
        for layer, code in units.items():
            os.makedirs(os.path.join(root, source, layer))
            cpp = os.path.join(root, source, layer, layer + '_unit.cpp')
            with open(cpp, 'w') as f:
                f.write(code)
            out = os.path.join(build, objects.format(layer))
            os.makedirs(out)
            subprocess.check_call(['c++', '-c', cpp, '-o', os.path.join(out, layer + '_unit.cpp.o')])
        found = upward_calls(build, root, source, objects, rank)
    expected = ['engine/core/core_unit.cpp.o -> calc: upper(int, double)']
    if found != expected:
        print('self-test failed: found', found, 'instead of', expected)
        return 1
    print('self-test: the upward call is found')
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
