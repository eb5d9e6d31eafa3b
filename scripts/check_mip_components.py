#!/usr/bin/env python3
"""Checks that the MIP's components (separators, heuristics, propagators, branching rules) are
called through their family's interface only, and that they stay out of the search's internals.

Each family names its members in a registration file, clib/mip/<folder>/<family>_registry.cpp,
whose table holds one entry {"name", places, run routine} per member. The file that defines a member's run
routine is the member's file, and the header of the same name beside it, if there is one, the
member's header. The check fails when
  - a run routine is named anywhere but in its registry, its member's file and its member's
    header: a direct call around the family's driver, or a declaration that hands the routine
    to other files;
  - a file that is neither a member's file or header nor a registry includes a member's header:
    the search (or a seam, or the family's own header) reaching a member around its family;
  - a member's file or header includes one of the search's internal headers (SEARCH_INTERNALS:
    the headers of the search's own driver files; a member reaches the search through the view's
    services);
  - a registry holds no table of entries that the check can read, or an entry names no run
    routine, or one that no file (or more than one) defines.
An include that must stay for now is listed in the allow-list beside this script
(mip_components_allowed.txt: file, included header as written, reason); a listed include that is
gone, or that no rule refuses any more, is reported as stale, so that the list stays short and
true. Tests, benchmarks and examples may reach a member directly and are not read.

  check_mip_components.py ROOT         check the source tree at ROOT; exit 1 and list what breaks
                                       a rule
  check_mip_components.py --self-test  show on small fixture trees that a direct call, an include
                                       of a member's header, a member including the search's
                                       internals, a registry the check cannot read and a stale
                                       allowed line are refused, and that a clean tree passes
"""
import collections
import glob
import os
import re
import sys
import tempfile

from allowed_list import read_allowed

SOURCE_SUFFIXES = ('.c', '.cpp', '.h', '.hpp', '.inc', '.def')
HEADER_SUFFIXES = ('.h', '.hpp')
# Folders of the library's and the programs' code; tests reach members directly on purpose.
CODE_FOLDERS = ('clib', 'engine', 'ext', 'platform', 'callable', 'runner', 'java', 'gui')
# Quoted includes name their folder from one of these roots (or the including file's folder).
INCLUDE_ROOTS = ('clib', 'include', '')
REGISTRIES = 'clib/mip/**/*_registry.cpp'
ALLOWED = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mip_components_allowed.txt')

# The headers of the search's own driver files, which a member reaches through the view's
# services instead. The data records a component reads (bnb_context.h and its sub-records, the
# conflict graph) are not among them.
SEARCH_INTERNALS = frozenset((
    # the solve, its set-up and release, the sub-solve
    'mip/tree/bnb_solve.h', 'mip/tree/bnb_setup.h', 'mip/tree/tree_setup.h',
    'mip/tree/context_release.h', 'mip/entry/mip_solve.h',
    'mip/entry/submip_solve.h', 'mip/entry/mip_view_services.h',
    # the tree search, its node loop, the node changes and tree edits it makes, the incumbent
    'mip/tree/tree_search.h', 'mip/tree/tree_search_support.h', 'mip/tree/node_select.h',
    'mip/tree/node_work.h', 'mip/tree/node_outcome.h',
    'mip/branching/tree_reorder.h', 'mip/nodes/node_changes.h', 'mip/nodes/tree_path.h',
    'mip/propagation/bound_change_nodes.h', 'mip/tree/incumbent.h',
    # the root passes, the cut rounds and their re-solve
    'mip/tree/root_bookkeeping.h', 'mip/tree/root_steps.h', 'mip/tree/root_reprocess.h',
    'mip/tree/root_cut_rounds.h',
    'mip/tree/cut_round_loop.h', 'mip/tree/node_cut_passes.h', 'mip/tree/cut_resolve.h',
    # the relaxation solve
    'mip/relaxation/relax_solve.h', 'mip/relaxation/relax_method.h',
    'mip/relaxation/relax_accuracy.h'))

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                               re.S)
TABLE = re.compile(r'\b\w+Entry\s+\w+\s*\[[^\]]*\]\s*=\s*\{')
IDENTIFIER = re.compile(r'[A-Za-z_]\w*$')
WORD = re.compile(r'[A-Za-z_]\w*')


def blank(text, keep_strings):
    """The text with its comments (and, unless kept, its string and character literals) blanked
    to spaces, lines kept in place."""
    def replace(match):
        token = match.group(0)
        if keep_strings and token[0] in '"\'':
            return token
        return re.sub(r'[^\n]', ' ', token)
    return COMMENT_OR_STRING.sub(replace, text)


def line_of(text, offset):
    return text.count('\n', 0, offset) + 1


class Tree:
    """The code files of a source tree: their code with comments and literals blanked, and their
    quoted includes resolved to files of the tree."""

    def __init__(self, root):
        self.root = root
        self.code = {}
        for folder in CODE_FOLDERS:
            for dirpath, _, names in os.walk(os.path.join(root, folder)):
                for name in sorted(names):
                    if name.endswith(SOURCE_SUFFIXES):
                        path = os.path.join(dirpath, name)
                        rel = os.path.relpath(path, root).replace(os.sep, '/')
                        with open(path, encoding='utf-8', errors='replace') as f:
                            self.code[rel] = f.read()
        self.includes = {rel: list(self.resolved_includes(rel)) for rel in self.code}
        self._stripped = {}
        self._naming = None

    def resolved_includes(self, rel):
        """(line, include as written, file of the tree or None) for each quoted include."""
        text = blank(self.code[rel], keep_strings=True)
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            candidates = [os.path.join(os.path.dirname(rel), target)]
            candidates += [os.path.join(base, target) for base in INCLUDE_ROOTS]
            found = next((c.replace(os.sep, '/') for c in candidates
                          if c.replace(os.sep, '/') in self.code), None)
            yield line_of(text, match.start()), target, found

    def stripped(self, rel):
        if rel not in self._stripped:
            self._stripped[rel] = blank(self.code[rel], keep_strings=False)
        return self._stripped[rel]

    def naming(self, name):
        """The files whose code (comments and literals left out) holds the identifier `name`."""
        if self._naming is None:
            self._naming = collections.defaultdict(set)
            for rel in self.code:
                for word in set(WORD.findall(self.stripped(rel))):
                    self._naming[word].add(rel)
        return sorted(self._naming.get(name, ()))


def split_top_level(text, opening, closing, separator):
    """The parts of `text` between separators that stand outside every bracket pair."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in opening:
            depth += 1
        elif c in closing:
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts if p.strip()]


def table_entries(text):
    """(offset, fields) of each brace-enclosed entry of the registry's tables of entries."""
    for table in TABLE.finditer(text):
        depth, start = 1, table.end()
        for i in range(table.end(), len(text)):
            if text[i] == '{':
                depth += 1
                if depth == 2:
                    start = i + 1
            elif text[i] == '}':
                depth -= 1
                if depth == 1:
                    yield start, split_top_level(text[start:i], '({[', ')}]', ',')
                elif depth == 0:
                    break


def entry_field(fields, designator, position):
    """The field `.designator = ...` of an entry, or the one at `position`."""
    for field in fields:
        if re.match(r'\.' + designator + r'\s*=', field):
            return field.split('=', 1)[1].strip()
    return fields[position] if len(fields) > position else ''


class Member:
    def __init__(self, name, run, registry, line):
        self.name, self.run, self.registry, self.line = name, run, registry, line
        self.file = None
        self.headers = set()


def registered_members(tree):
    """The members of every registry, and the lines for the registries and entries that name
    none."""
    members, found = [], []
    for path in sorted(glob.glob(os.path.join(tree.root, REGISTRIES), recursive=True)):
        rel = os.path.relpath(path, tree.root).replace(os.sep, '/')
        text = blank(tree.code[rel], keep_strings=True)
        if not TABLE.search(text):
            found.append(f'{rel}:1: no table of entries to read the members from '
                         '(<Family>Entry k<Family>Members[] = {...})')
        for offset, fields in table_entries(text):
            line = line_of(text, offset)
            name = entry_field(fields, 'name', 0).strip('"')
            run = entry_field(fields, 'run', 2).lstrip('&').strip()
            if IDENTIFIER.match(run) and run not in ('nullptr', 'NULL'):
                members.append(Member(name, run, rel, line))
            else:
                found.append(f'{rel}:{line}: entry "{name}" names no run routine')
    return members, found


def definitions(tree, routine):
    """The files that define `routine` (a parameter list followed by a body)."""
    pattern = re.compile(r'[\w*&>]\s+' + re.escape(routine) + r'\s*\([^()]*\)\s*\{')
    return [rel for rel in tree.naming(routine) if pattern.search(tree.stripped(rel))]


def member_headers(tree, member):
    """The header of the same name beside the member's file, if there is one."""
    stem = os.path.splitext(member.file)[0]
    return {stem + suffix for suffix in HEADER_SUFFIXES} & set(tree.code)


def locate(tree, members):
    """Fills each member's file and headers; lines for routines defined nowhere or twice."""
    found = []
    for m in members:
        where = [rel for rel in definitions(tree, m.run) if rel != m.registry]
        if len(where) != 1:
            what = 'defined nowhere' if not where else 'defined in ' + ', '.join(where)
            found.append(f'{m.registry}:{m.line}: {m.run} of "{m.name}" is {what}: a member\'s '
                         'run routine lives in its own file, once')
            continue
        m.file = where[0]
        m.headers = member_headers(tree, m)
    return found


def direct_calls(tree, members):
    found = []
    for m in members:
        own = {m.registry, m.file} | m.headers
        name = re.compile(r'\b' + re.escape(m.run) + r'\b')
        for rel in (rel for rel in tree.naming(m.run) if rel not in own):
            text = tree.stripped(rel)
            for match in name.finditer(text):
                found.append(f'{rel}:{line_of(text, match.start())}: names {m.run}, the run '
                             f'routine of "{m.name}" ({m.registry}), outside the registry and '
                             'the member\'s own files: call it through its family')
    return found


def refused_includes(tree, members):
    """(file, include as written, line, why) for each include a rule refuses."""
    located = [m for m in members if m.file]
    registries = {m.registry for m in members}
    member_files = {m.file for m in located} | {h for m in located for h in m.headers}
    header_owner = {h: m for m in located for h in m.headers}
    file_owner = {**header_owner, **{m.file: m for m in located}}
    refused = []
    for rel in sorted(tree.code):
        for line, target, resolved in tree.includes[rel]:
            if resolved in header_owner and rel not in member_files | registries:
                m = header_owner[resolved]
                refused.append((rel, target, line, f'includes the header of "{m.name}" '
                                f'({m.registry}): reach the member through its family'))
            elif rel in member_files and target in SEARCH_INTERNALS:
                refused.append((rel, target, line, f'"{file_owner[rel].name}" includes an '
                                'internal header of the search: use the view\'s services'))
    return refused


def violations(root, allowed):
    tree = Tree(root)
    members, found = registered_members(tree)
    found += locate(tree, members)
    found += direct_calls(tree, members)
    refused = refused_includes(tree, members)
    found += [f'{rel}:{line}: {target}: {why}' for rel, target, line, why in refused
              if (rel, target) not in allowed]
    included = {(rel, target) for rel in tree.includes for _, target, _ in tree.includes[rel]}
    still = {(rel, target) for rel, target, _, _ in refused}
    for rel, target in sorted(allowed):
        if (rel, target) not in included:
            found.append(f'{rel}: {target}: allowed but no longer included')
        elif (rel, target) not in still:
            found.append(f'{rel}: {target}: allowed but no rule refuses it any more')
    return members, found


def check(root):
    members, found = violations(root, read_allowed(ALLOWED, 'a file, a header'))
    for line in found:
        print(line)
    registries = len({m.registry for m in members})
    print(f'{len(members)} members in {registries} registries; {len(found)} breaks of the '
          'family rules')
    return 1 if found else 0


# The fixture: two families, three members, the search calling them through their drivers.
CLEAN_TREE = {
    'clib/mip/cuts/separator_family.h':
        '#include "mip/context/mip_view.h"\nstruct SeparatorCall { int found; };\n'
        'struct SeparatorEntry {\n  const char *name;\n  unsigned places;\n'
        '  int (*run)(const MipView &view, SeparatorCall &call);\n};\n'
        'int separator_run(MipBnbContext *ctx, int id, SeparatorCall &call);\n',
    'clib/mip/cuts/separator_registry.cpp':
        '#include "mip/cuts/separator_family.h"\n#include "mip/cuts/clique_cuts.h"\n'
        '#include "mip/cuts/cover_cuts.h"\n'
        'static const SeparatorEntry kSeparatorMembers[] = {\n'
        '    {"clique", mip_place_bit(MipCallPlace::kRootCutRound) |\n'
        '                   mip_place_bit(MipCallPlace::kNodeCutRound), sepclique_run},\n'
        '    {"cover",  // a comment, {with} a comma\n'
        '     mip_place_bit(MipCallPlace::kRootCutRound), &sepcover_run},\n};\n'
        'int separator_run(MipBnbContext *ctx, int id, SeparatorCall &call) {\n'
        '  return kSeparatorMembers[id].run(mip_view_at(ctx), call);\n}\n',
    'clib/mip/cuts/clique_cuts.h':
        '#include "mip/cuts/separator_family.h"\n'
        'int sepclique_run(const MipView &view, SeparatorCall &call);\n',
    'clib/mip/cuts/clique_cuts.cpp':
        '#include "mip/cuts/clique_cuts.h"\n#include "mip/context/bnb_context.h"\n'
        '#include "mip/cuts/cover_cuts.h"\n'
        'int sepclique_run(const MipView &view, SeparatorCall &call) {\n'
        '  return cover_lift(view, call);\n}\n',
    'clib/mip/cuts/cover_cuts.h':
        '#include "mip/cuts/separator_family.h"\n'
        'int sepcover_run(const MipView &view, SeparatorCall &call);\n'
        'int cover_lift(const MipView &view, SeparatorCall &call);\n',
    'clib/mip/cuts/cover_cuts.cpp':
        '#include "mip/cuts/cover_cuts.h"\n'
        'int cover_lift(const MipView &view, SeparatorCall &call) { return 0; }\n'
        'int sepcover_run(const MipView &view,\n                 SeparatorCall &call) {\n'
        '  return cover_lift(view, call);\n}\n',
    # A member without a header: its registry declares its run routine.
    'clib/mip/heuristics/heuristic_registry.cpp':
        '#include "mip/heuristics/heuristic_family.h"\n'
        'int heurpump_run(const MipView &view, HeuristicCall &call);\n'
        'constexpr HeuristicEntry kHeuristicMembers[] = {\n'
        '    {.name = "root pump", .places = 0u, .run = heurpump_run},\n};\n',
    'clib/mip/heuristics/heuristic_family.h': 'struct HeuristicCall { int found; };\n',
    'clib/mip/heuristics/pump_driver.cpp':
        '#include "mip/heuristics/pump_rounds.h"\n#include "mip/tree/incumbent.h"\n'
        'int heurpump_run(const MipView &view, HeuristicCall &call) { return 0; }\n',
    'clib/mip/heuristics/pump_rounds.h': 'int pump_round(const MipView &view);\n',
    'clib/mip/tree/incumbent.h': 'int bandb_new_incumbent(MipBnbContext *ctx);\n',
    'clib/mip/tree/tree_search.h': 'int bandb_search(MipBnbContext *ctx);\n',
    'clib/mip/nodes/node_changes.h': 'int bandb_apply(MipBnbContext *ctx);\n',
    'clib/mip/context/bnb_context.h': 'struct MipBnbContext { int cols; };\n',
    'clib/mip/context/mip_view.h': 'struct MipView { int cols; };\n',
    # The search names a member only in comments and strings.
    'clib/mip/tree/cut_round_loop.cpp':
        '#include "mip/cuts/separator_family.h"\n#include "mip/tree/tree_search.h"\n'
        '// separator_run calls sepclique_run for us.\n'
        'int round(MipBnbContext *ctx, SeparatorCall &call) {\n'
        '  log("sepclique_run");\n  return separator_run(ctx, 0, call);\n}\n',
    'clib/mip/tree/node_work.cpp': '#include "mip/nodes/node_changes.h"\nint node(MipBnbContext *ctx) '
                              '{ return 0; }\n',
    'clib/mip/tree/root_bookkeeping.cpp': '#include "mip/tree/tree_search.h"\n',
    'clib/mip/context/cut_separation_seam.h': 'struct CutSeparationSeam { void *data; };\n',
    # A test reaches the member directly.
    'tests/mip/clique_cuts_test.cpp': '#include "mip/cuts/clique_cuts.h"\n'
                                      'int t() { return sepclique_run(view, call); }\n',
}
CLEAN_ALLOWED = {('clib/mip/heuristics/pump_driver.cpp', 'mip/tree/incumbent.h'): 'offers its points itself'}

# Each fault: the files it changes or adds, and the files its findings must name.
FAULTS = {
    'a direct call of a run routine': (
        {'clib/mip/tree/node_work.cpp': '#include "mip/nodes/node_changes.h"\nint node(MipBnbContext *ctx) '
                                   '{ return sepclique_run(view, call); }\n'},
        {'clib/mip/tree/node_work.cpp'}),
    'a run routine declared in the family header': (
        {'clib/mip/cuts/separator_family.h': CLEAN_TREE['clib/mip/cuts/separator_family.h'] +
         'int sepcover_run(const MipView &view, SeparatorCall &call);\n'},
        {'clib/mip/cuts/separator_family.h'}),
    'the search including a member\'s header': (
        {'clib/mip/tree/root_bookkeeping.cpp': '#include "mip/tree/tree_search.h"\n'
                                          '#include "mip/cuts/clique_cuts.h"\n'},
        {'clib/mip/tree/root_bookkeeping.cpp'}),
    'a seam header including a member\'s header': (
        {'clib/mip/context/cut_separation_seam.h': '#include "mip/cuts/cover_cuts.h"\n'},
        {'clib/mip/context/cut_separation_seam.h'}),
    'a run routine declared in a header that is not the member\'s': (
        {'clib/mip/heuristics/pump_rounds.h': CLEAN_TREE['clib/mip/heuristics/pump_rounds.h'] +
         'int heurpump_run(const MipView &view, HeuristicCall &call);\n'},
        {'clib/mip/heuristics/pump_rounds.h'}),
    'a member\'s file including the search\'s internals': (
        {'clib/mip/cuts/clique_cuts.cpp': '#include "mip/tree/tree_search.h"\n' +
         CLEAN_TREE['clib/mip/cuts/clique_cuts.cpp']},
        {'clib/mip/cuts/clique_cuts.cpp'}),
    'a member\'s header including the search\'s internals': (
        {'clib/mip/cuts/cover_cuts.h': '#include "mip/nodes/node_changes.h"\n' +
         CLEAN_TREE['clib/mip/cuts/cover_cuts.h']},
        {'clib/mip/cuts/cover_cuts.h'}),
    'an allowed include that is gone': (
        {'clib/mip/heuristics/pump_driver.cpp': '#include "mip/heuristics/pump_rounds.h"\n'
         'int heurpump_run(const MipView &view, HeuristicCall &call) { return 0; }\n'},
        {'clib/mip/heuristics/pump_driver.cpp'}),
    'a registry entry whose routine no file defines': (
        {'clib/mip/heuristics/heuristic_registry.cpp': CLEAN_TREE['clib/mip/heuristics/heuristic_registry.cpp']
         .replace('};', '    {"gone", 0u, heurgone_run},\n};')},
        {'clib/mip/heuristics/heuristic_registry.cpp'}),
    # With its member unread, the member's allowed include is refused by no rule either.
    'a registry whose table cannot be read': (
        {'clib/mip/heuristics/heuristic_registry.cpp': CLEAN_TREE['clib/mip/heuristics/heuristic_registry.cpp']
         .replace('HeuristicEntry kHeuristicMembers[] =',
                  'std::array<HeuristicEntry, 1> kHeuristicMembers =')},
        {'clib/mip/heuristics/heuristic_registry.cpp', 'clib/mip/heuristics/pump_driver.cpp'}),
    'a registry entry without a run routine': (
        {'clib/mip/heuristics/heuristic_registry.cpp': CLEAN_TREE['clib/mip/heuristics/heuristic_registry.cpp']
         .replace('};', '    {"empty", 0u, nullptr},\n};')},
        {'clib/mip/heuristics/heuristic_registry.cpp'}),
}


def fixture_findings(files, allowed):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), 'w') as f:
                f.write(text)
        return violations(root, allowed)


def self_test():
    failed = 0
    members, found = fixture_findings(CLEAN_TREE, CLEAN_ALLOWED)
    if found or len(members) != 3:
        print(f'clean tree: {len(members)} members instead of 3, findings:', *found, sep='\n  ')
        failed += 1
    unregistered = {rel: text for rel, text in CLEAN_TREE.items() if 'registry' not in rel}
    members, found = fixture_findings(unregistered, {})
    if found or members:
        print('tree without registries refused:', *found, sep='\n  ')
        failed += 1
    for fault, (changes, expected) in FAULTS.items():
        _, found = fixture_findings({**CLEAN_TREE, **changes}, CLEAN_ALLOWED)
        named = {line.split(':', 1)[0] for line in found}
        if named != expected:
            print(f'{fault}: findings name {sorted(named)} instead of {sorted(expected)}:',
                  *found, sep='\n  ')
            failed += 1
    if failed:
        return 1
    print(f'self-test: a clean tree and one without registries pass; {len(FAULTS)} faults are '
          'refused')
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    return check(argv[1])


if __name__ == '__main__':
    sys.exit(main(sys.argv))
