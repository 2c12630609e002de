#!/usr/bin/env python3
# Writes the distribution places, the base template table and the initial configuration. The
# addresses are rooms that the maze really generates (found with find_rooms.cpp).
import os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
S = 'fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok'
ARCH = {
    'meeting hall': S + '-jrerphitaw-zawugnapew',
    'library': S + '-zawugnapew-taveszsey',
    'round house': S + '-zawugnapew-gowolphitaw',
}
MONUMENT = S + '-jrirkhitaw-vuyfijodaw'
NO_SOURCE = S + '-jelgawibow-biworvisf'
_ = '  ,'
def rows(rs, ind):
    pad = ' ' * ind
    return '[\n' + ''.join(pad + '    "' + ''.join(r) + '",\n' for r in rs) + pad + ']'
def design(rs, x, ind):
    pad = ' ' * ind
    return ('Design(\n' + pad + '    tiles: ' + rows(rs, ind + 4) + ',\n' + pad + '    x: ' + x + ',\n' + pad + ')')
hall = [
    ['aaa'] * 9,
    ['||c', _, _, _, '!*d', _, _, _, '||c'],
    ['||c', _, _, _, _, _, _, _, '||c'],
    ['||c', _, 'ttc', 'ttc', 'ttc', 'ttc', 'ttc', _, '||c'],
    ['||c', _, 'ccd', _, 'ccd', _, 'ccd', _, '||c'],
]
library = [
    [_, '!*e', _, _, _, _, '!*e', _],
    ['ssd', 'ssd', 'ssd', _, _, 'ssd', 'ssd', 'ssd'],
    ['ssd', 'ssd', 'ssd', _, _, 'ssd', 'ssd', 'ssd'],
    ['ssd', 'ssd', 'ssd', _, _, 'ssd', 'ssd', 'ssd'],
    [_, _, _, 'ttc', 'ccd', _, _, _],
]
round_house = [
    [_, _, _, '!*f', _, _, _],
    [_, _, _, _, _, _, _],
    ['rre', 'rre', 'eee', 'eee', 'rre', 'rre', _],
]
scaffold = [
    ['ffc', 'ffc', 'ffc', 'ffc', 'ffc', 'ffc'],
    ['xxa', _, _, _, _, 'xxa'],
    ['||c', _, '[]c', _, _, '||c'],
    ['||c', 'ooa', '[]c', '[]c', _, '||c'],
]
def architect(name, lore, blueprints):
    ind = 12
    pad = ' ' * ind
    out = 'Architect(\n'
    out += pad + '    name: "%s",\n' % name
    out += pad + '    lore: "%s",\n' % lore
    out += pad + '    template: [\n'
    for b in blueprints:
        out += pad + '        ' + b + ',\n'
    out += pad + '    ],\n' + pad + ')'
    return out
shell = ['Rock', 'PartEnclosed()', 'Doors', 'Passages']
places = {
    MONUMENT: {'name': '"The Javow Stones"',
               'comment': '"The settlement\'s monument; its rooms furnish themselves from the pools."'},
    ARCH['meeting hall']: {'speciality': architect('meeting hall',
        'Benches for everyone, and a roof that keeps the drips off the speaker.',
        shell + [design(hall, 'AvoidStartDoor(0)', 20)])},
    ARCH['library']: {'speciality': architect('library',
        'Shelves to the ceiling on both sides and a reading table between them.',
        shell + [design(library, 'AvoidStartDoor(0)', 20)])},
    ARCH['round house']: {'speciality': architect('round house',
        'A domed room around a shared hearth.',
        ['Rock', 'Domed(\n                        size: (0, 30),\n                    )', 'Floored()', 'Walled()', 'Doors',
         design(round_house, 'AvoidStartDoor(0)', 20)])},
    NO_SOURCE: {'comment': '"Stands in for any template whose architect cannot be found."',
                'interior': shell + [design(scaffold, 'AvoidStartDoor(0)', 16)]},
}
def addr_key(a):
    # Settlement-level file: every place here is a Room; order by the Latin text is enough for a
    # hand-written file (the loader does not care about the order).
    return a
out = '#![enable(implicit_some)]\n(\n    places: {\n'
for a in sorted(places, key=addr_key):
    out += '        "%s": (\n' % a
    for k, v in places[a].items():
        if k == 'interior':
            out += '            interior: [\n'
            for b in v:
                out += '                ' + b + ',\n'
            out += '            ],\n'
        else:
            out += '            %s: %s,\n' % (k, v)
    out += '        ),\n'
out += '    },\n)'
words = S.split('-')
d = os.path.join(ROOT, 'places') + '/' + '/'.join(words[:-1])
os.makedirs(d, exist_ok=True)
open(d + '/' + words[-1] + 'i.ron', 'w').write(out)

t = '#![enable(implicit_some)]\n// Base templates: each name leads to the place of the architect whose design it is.\n{\n'
for name in sorted(ARCH):
    t += '    "%s": "%s",\n' % (name, ARCH[name])
t += '}\n'
open(os.path.join(ROOT, 'assets', 'templates.ron'), 'w').write(t)

GROVE = 'fupyotus-kaskawapow-jotowospow-pehkewibow-kepixgirdaw-dawerdhitaw-towundhitaw'
c = '''#![enable(implicit_some)]
// The configuration a new player starts with.
(
    addresses: [
        (
            address: "%s",
            note: "The Javow Stones",
        ),
        (
            address: "%s",
            note: "A grove to the south",
        ),
    ],
)''' % (MONUMENT, GROVE)
open(os.path.join(ROOT, 'assets', 'initial-config.ron'), 'w').write(c)
