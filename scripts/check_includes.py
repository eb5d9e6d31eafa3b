#!/usr/bin/env python3
"""Checks the include rules that the layers' include folders cannot enforce by themselves.

A quoted include is looked up first beside the including file, so "../mip/x.h" would reach any
folder from any layer; and Clp's headers sit in a system folder, so <coin/ClpSimplex.hpp> would
compile anywhere. The build runs this check before it compiles, and it fails when
  - a file of the project includes a path with a '.' or '..' component, or
  - a file of the libraries and programs includes a header of Clp, CoinUtils or Osi outside
    the simplex's adapter files, or
  - a member record of the engine's state record (a tpo_*.h header in an engine layer above
    core) includes anything but the standard headers of plain types and core's basic types, or
    declares a routine, or is included by any file but core's state record: the build lets core
    reach these headers of the higher layers so that the one state record can hold them, and
    this rule keeps that from becoming a way for core to use a higher layer.

  check_includes.py ROOT         check the source tree at ROOT; exit 1 and list what breaks a rule
  check_includes.py --self-test  show that a relative include, a stray Clp include and a member
                                 record that is more than data are refused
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
# The member records of the engine's state record that the layers above core declare, the one
# file that joins them, and all that such a record may include.
MEMBER_RECORD = re.compile(r'^engine/(?!core/)[a-z_]+/tpo_\w+\.h$')
STATE_RECORD = 'engine/core/tpotype.h'
MEMBER_RECORD_INCLUDES = {('<', 'cstdint'), ('<', 'cstddef'), ('"', 'engine/core/tpo_api.h')}
# A declaration with a parameter list outside a comment: a routine, which a record holds none of.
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


def member_record_violations(rel, path):
    found = []
    for number, quote, target in includes(path):
        if (quote, target) not in MEMBER_RECORD_INCLUDES:
            found.append(f'{rel}:{number}: member record includes {target}: only <cstdint>, '
                         '<cstddef> and engine/core/tpo_api.h')
    for number in routine_lines(path):
        found.append(f'{rel}:{number}: member record declares a routine: it holds data only')
    return found


def violations(root):
    found = []
    code = set(rel for rel, _ in source_files(root, CODE_FOLDERS))
    for rel, path in source_files(root, ALL_FOLDERS):
        if MEMBER_RECORD.match(rel):
            found.extend(member_record_violations(rel, path))
        for number, quote, target in includes(path):
            if quote == '"' and is_relative(target):
                found.append(f'{rel}:{number}: relative include "{target}": name the folder')
            elif rel in code and rel not in CLP_ADAPTER and CLP_HEADER.match(target):
                found.append(f'{rel}:{number}: {target} outside the simplex\'s Clp adapter')
            elif quote == '"' and MEMBER_RECORD.match(target) and rel != STATE_RECORD:
                found.append(f'{rel}:{number}: {target} is a member record: include '
                             f'{STATE_RECORD}')
    return found


def self_test():
    cases = {
        'clib/dispatch/upward.cpp': '#include "../mip/bnb_context.h"\n',
        'engine/core/beside.cpp': '#include "./names.h"\n',
        'clib/mip/stray_clp.cpp': '#include <coin/ClpSimplex.hpp>\n',
        'engine/solve/stray_coin.cpp': '#include "CoinPackedMatrix.hpp"\n',
        'engine/generator/tpo_layer_header.h': '#include <cstdint>\n'
                                               '#include "engine/generator/scalar_model.h"\n',
        'engine/language/tpo_std_container.h': '#include <vector>\n',
        'engine/calc/tpo_other_core_header.h': '#include "engine/core/workmem.h"\n',
        'engine/solve/tpo_routine.h': 'struct TpoSolveRoad {\n  int32_t SOLVKIND;\n};\n'
                                      'void RESETROAD(TpoSolveRoad *road);\n',
        'engine/generator/reads_record.cpp': '#include "engine/generator/tpo_fine.h"\n',
        'tests/engine/generator/reads_record_test.cpp':
            '#include "engine/generator/tpo_fine.h"\n',
    }
    allowed = {
        'clib/simplex/lp_interface_clp.cpp': '#include "ClpSimplex.hpp"\n',
        'clib/mip/fine.cpp': '#include "mip/bnb_context.h"\n#include <vector>\n',
        'bench/peer.cpp': '#include <ClpSimplex.hpp>\n',
        'engine/generator/tpo_fine.h': '// Fields (blocks) of the record.\n#include <cstdint>\n'
                                       '#include "engine/core/tpo_api.h"\n'
                                       'struct TpoFine {\n  int32_t BLK[1 + 2];  // (doubles)\n};\n',
        'engine/core/tpotype.h': '#include "engine/core/tpo_core.h"\n'
                                 '#include "engine/generator/tpo_fine.h"\n',
        'engine/core/tpo_core.h': '#include <type_traits>\n#include "engine/core/workmem.h"\n',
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
