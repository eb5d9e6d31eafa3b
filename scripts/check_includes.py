#!/usr/bin/env python3
"""Checks the include rules that the layers' include folders cannot enforce by themselves.

A quoted include is looked up first beside the including file, so "../mip/x.h" would reach any
folder from any layer; and Clp's headers sit in a system folder, so <coin/ClpSimplex.hpp> would
compile anywhere. The build runs this check before it compiles, and it fails when
  - a file of the project includes a path with a '.' or '..' component, or
  - a file of the libraries and programs includes a header of Clp, CoinUtils or Osi outside
    the simplex's adapter files, or
  - a header of engine/state, the member records of the engine's state record, includes anything
    but the standard headers of plain types and the other headers of engine/state, or declares a
    routine: the state layer is the lowest of the engine, below core, and holds data only, so
    that core's state record can join the records of the higher layers without reaching their
    code.

  check_includes.py ROOT         check the source tree at ROOT; exit 1 and list what breaks a rule
  check_includes.py --self-test  show that a relative include, a stray Clp include and a state
                                 header that is more than data are refused
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = ('.c', '.cpp', '.h', '.hpp', '.inc', '.def')
# Folders of the project's own code; tests and benchmarks may call Clp to compare against it.
CODE_FOLDERS = ('clib', 'engine', 'ext', 'platform', 'callable', 'runner', 'java', 'gui')
ALL_FOLDERS = CODE_FOLDERS + ('tests', 'bench', 'examples')
# The only files that may see Clp: the simplex's adapter over it.
CLP_ADAPTER = ('clib/simplex/lp_interface_clp.cpp', 'clib/simplex/clp_conversions.h')

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CLP_HEADER = re.compile(r'^(coin/)?(Clp|Coin|Osi)\w*\.(hpp|h)$')
# The headers of the engine's state layer, and the standard headers they may include besides
# each other.
STATE_HEADER = re.compile(r'^engine/state/\w+\.h$')
STATE_STANDARD_INCLUDES = {'cstdint', 'cstddef'}
# A declaration with a parameter list outside a comment: a routine, which a state header holds
# none of.
ROUTINE = re.compile(r'\w\s*\(')


def source_files(root, folders):
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, '/'), path


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def is_relative(target):
    return any(part in ('.', '..') for part in target.split('/'))


def routine_lines(path):
    """Lines of a header that declare or call something with a parameter list, comments and
    preprocessor lines left out."""
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            code = line.split('//', 1)[0]
            if not code.lstrip().startswith('#') and ROUTINE.search(code):
                yield number


def is_state_include(quote, target):
    if quote == '<':
        return target in STATE_STANDARD_INCLUDES
    return STATE_HEADER.match(target) is not None


def state_header_violations(rel, path):
    found = []
    for number, quote, target in includes(path):
        if not is_state_include(quote, target):
            found.append(f'{rel}:{number}: state header includes {target}: only <cstdint>, '
                         '<cstddef> and engine/state headers')
    for number in routine_lines(path):
        found.append(f'{rel}:{number}: state header declares a routine: it holds data only')
    return found


def violations(root):
    found = []
    code = set(rel for rel, _ in source_files(root, CODE_FOLDERS))
    for rel, path in source_files(root, ALL_FOLDERS):
        if STATE_HEADER.match(rel):
            found.extend(state_header_violations(rel, path))
        for number, quote, target in includes(path):
            if quote == '"' and is_relative(target):
                found.append(f'{rel}:{number}: relative include "{target}": name the folder')
            elif rel in code and rel not in CLP_ADAPTER and CLP_HEADER.match(target):
                found.append(f'{rel}:{number}: {target} outside the simplex\'s Clp adapter')
    return found


def self_test():
    cases = {
        'clib/dispatch/upward.cpp': '#include "../mip/bnb_context.h"\n',
        'engine/core/beside.cpp': '#include "./names.h"\n',
        'clib/mip/tree/stray_clp.cpp': '#include <coin/ClpSimplex.hpp>\n',
        'engine/solve/stray_coin.cpp': '#include "CoinPackedMatrix.hpp"\n',
        'engine/state/layer_header.h': '#include <cstdint>\n'
                                       '#include "engine/generator/scalar_model.h"\n',
        'engine/state/std_container.h': '#include <vector>\n',
        'engine/state/core_types.h': '#include "engine/core/tpo_api.h"\n',
        'engine/state/routine.h': 'struct TpoSolveRoad {\n  int32_t SOLVKIND;\n};\n'
                                  'void RESETROAD(TpoSolveRoad *road);\n',
    }
    allowed = {
        'clib/simplex/lp_interface_clp.cpp': '#include "ClpSimplex.hpp"\n',
        'clib/mip/tree/fine.cpp': '#include "mip/context/bnb_context.h"\n#include <vector>\n',
        'bench/peer.cpp': '#include <ClpSimplex.hpp>\n',
        'engine/state/fine_state.h': '// Fields (blocks) of the record.\n#include <cstdint>\n'
                                     '#include <cstddef>\n#include "engine/state/name_table.h"\n'
                                     'struct TpoFine {\n  int32_t BLK[1 + 2];  // (doubles)\n'
                                     '  NAMETAB NAMES;\n};\n',
        'engine/state/name_table.h': '#include <cstdint>\nstruct NAMETAB {\n  int32_t CAP;\n};\n',
        'engine/core/tpotype.h': '#include "engine/core/tpo_core.h"\n'
                                 '#include "engine/state/fine_state.h"\n',
        'engine/core/tpo_core.h': '#include <type_traits>\n#include "engine/core/workmem.h"\n',
        'engine/generator/reads_record.cpp': '#include "engine/state/fine_state.h"\n',
        'tests/engine/generator/reads_record_test.cpp': '#include "engine/state/fine_state.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**cases, **allowed}.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        flagged = {v.split(':', 1)[0] for v in violations(root)}
    missed = sorted(set(cases) - flagged)
    wrong = sorted(flagged - set(cases))
    for rel in missed:
        print(f'not refused: {rel}')
    for rel in wrong:
        print(f'refused although allowed: {rel}')
    return 1 if missed or wrong else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = violations(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
