#!/usr/bin/python3
"""Writes the <releases> of the AppStream file from debian/changelog.

Usage: appstreamreleases.py <debian/changelog> <output.xml>

Each entry becomes a release with its version, its date and its items as
a list, newest first, as the changelog has them. An entry the script cannot
read stops the build with its line number.
"""

import datetime
import email.utils
import re
import sys
from xml.sax.saxutils import escape

HEADER = re.compile(r'^\S+ \(([^)]+)\) [^;]+; .*$')
ITEM = re.compile(r'^  \* (.*)$')
MORE = re.compile(r'^    (\S.*)$')
TRAILER = re.compile(r'^ -- .+ <[^>]+>  (.+)$')


def entries(lines):
    entry = None
    for number, line in enumerate(lines, 1):
        line = line.rstrip('\n')
        where = f'changelog line {number}'
        if entry is None:
            if not line.strip():
                continue
            match = HEADER.match(line)
            if not match:
                raise ValueError(f'{where}: an entry begins "package (version) distribution; urgency"')
            entry = {'version': match.group(1), 'items': []}
        elif ITEM.match(line):
            entry['items'].append(ITEM.match(line).group(1))
        elif MORE.match(line) and entry['items']:
            entry['items'][-1] += ' ' + MORE.match(line).group(1)
        elif TRAILER.match(line):
            date = email.utils.parsedate_to_datetime(TRAILER.match(line).group(1))
            # The day in UTC, as dpkg-parsechangelog's Timestamp gives it.
            entry['date'] = date.astimezone(datetime.timezone.utc).date().isoformat()
            if not entry['items']:
                raise ValueError(f'{where}: an entry without items')
            yield entry
            entry = None
        elif line.strip():
            raise ValueError(f'{where}: not an item, its continuation or the trailer')
    if entry is not None:
        raise ValueError('changelog: the last entry has no trailer')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        with open(sys.argv[1], encoding='utf-8') as changelog:
            found = list(entries(changelog))
    except ValueError as fault:
        sys.exit(str(fault))
    out = ['  <releases>']
    for entry in found:
        out.append(f'    <release version="{escape(entry["version"])}" date="{entry["date"]}">')
        out.append('      <description>')
        out.append('        <ul>')
        out.extend(f'          <li>{escape(item)}</li>' for item in entry['items'])
        out.append('        </ul>')
        out.append('      </description>')
        out.append('    </release>')
    out.append('  </releases>')
    with open(sys.argv[2], 'w', encoding='utf-8') as output:
        output.write('\n'.join(out) + '\n')


main()
