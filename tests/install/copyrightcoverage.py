#!/usr/bin/python3
"""Checks that debian/copyright says where every file of the sources comes from.

Usage: copyrightcoverage.py <sources>

The files are those git knows of (exit 77, skipped, outside a git
checkout). Each file takes the last Files stanza whose pattern matches it,
as the copyright format says ("*" and "?" match "/" too). Checked: every
pattern matches some file; every licence a stanza names is given; every
picture has a stanza of its own that states its origin, not the catch-all
"*"; the icons drawn from Font Awesome glyphs (the rows of
resources/img/icons.tsv and the application icon) are under the font's
licence, OFL-1.1, and nothing else is.
"""

import fnmatch
import re
import subprocess
import sys

PICTURES = ('.png', '.svg', '.jpg', '.jpeg', '.gif', '.ico', '.bmp', '.xcf')
GLYPH_ICON_TABLE = 'resources/img/icons.tsv'
GLYPH_APP_ICON = 'resources/img/Korvant.png'
FONT_LICENCE = 'OFL-1.1'


def paragraphs(text):
    """The copyright file's paragraphs, each a dict of field to value."""
    for block in re.split(r'\n\s*\n', text.strip()):
        fields = {}
        name = None
        for line in block.split('\n'):
            if line.startswith('#'):
                continue
            if line[:1].isspace() and name:
                fields[name] += '\n' + line.strip()
            else:
                name, _, value = line.partition(':')
                fields[name] = value.strip()
        yield fields


def matches(pattern, path):
    return re.fullmatch(fnmatch.translate(pattern), path) is not None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    listed = subprocess.run(['git', '-C', root, 'ls-files', '-z'], capture_output=True)
    if listed.returncode != 0:
        print('not a git checkout: nothing to check')
        sys.exit(77)
    files = [name for name in listed.stdout.decode().split('\0') if name]
    with open(f'{root}/debian/copyright', encoding='utf-8') as source:
        found = list(paragraphs(source.read()))
    stanzas = [(p['Files'].split(), p['License'].split('\n')[0].strip()) for p in found if 'Files' in p]
    given = {p['License'].split('\n')[0].strip() for p in found if 'License' in p and '\n' in p['License']}
    faults = []

    for patterns, licence in stanzas:
        if licence not in given:
            faults.append(f'licence {licence} is named but not given')
        for pattern in patterns:
            if not any(matches(pattern, name) for name in files):
                faults.append(f'pattern {pattern} matches no file')

    def governing(name):
        last = None
        for patterns, licence in stanzas:
            if any(matches(pattern, name) for pattern in patterns):
                last = (patterns, licence)
        return last

    with open(f'{root}/{GLYPH_ICON_TABLE}', encoding='utf-8') as table:
        glyph_icons = {f'resources/img/{line.split()[0]}.png' for line in table
                       if line.strip() and not line.startswith('#')}
    glyph_icons.add(GLYPH_APP_ICON)

    for name in files:
        stanza = governing(name)
        if stanza is None:
            faults.append(f'{name}: no stanza')
            continue
        patterns, licence = stanza
        if name.lower().endswith(PICTURES) and patterns == ['*']:
            faults.append(f'{name}: a picture whose origin no stanza states')
        if (name in glyph_icons) != (licence == FONT_LICENCE):
            faults.append(f'{name}: under {licence}, drawn from a font glyph: {name in glyph_icons}')

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f'{len(files)} files, {len(stanzas)} stanzas: each file has a stanza true for it')


main()
