"""Reads the allowed-lists of the source checks: one entry per line, two fields and a reason."""
import os


def read_allowed(path, fields_named):
    """(first field, second field) -> reason, from lines 'first second reason'; # starts a
    comment. A missing file allows nothing; a line without a reason stops the check, naming
    what its fields should be (fields_named, e.g. 'a file, a header')."""
    allowed = {}
    if not os.path.exists(path):
        return allowed
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit(f'{path}:{number}: a line names {fields_named} and a reason')
            allowed[(fields[0], fields[1])] = fields[2]
    return allowed
