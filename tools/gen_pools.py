#!/usr/bin/env python3
# Writes the blueprint pools under assets/pools/ (run from anywhere: paths are relative to this file).
import os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
root = os.path.join(ROOT, 'assets')
os.makedirs(root + '/pools', exist_ok=True)

def design(rows, x=None, y=None, ind=12):
    n = max(len(r) for r in rows)
    for r in rows:
        assert all(len(k) == 3 for k in r), r
    pad = ' ' * ind
    out = 'Design(\n' + pad + '    tiles: [\n'
    for r in rows:
        out += pad + '        "' + ''.join(r) + '",\n'
    out += pad + '    ],\n'
    if x: out += pad + '    x: ' + x + ',\n'
    if y: out += pad + '    y: ' + y + ',\n'
    out += pad + ')'
    return out

def rec(vname, ind=12, **fields):
    if not fields: return vname + "()"
    pad = ' ' * ind
    out = vname + "(\n"
    for k, v in fields.items():
        out += pad + '    ' + k + ': ' + v + ',\n'
    return out + pad + ')'

def pool(fname, header, entries):
    s = '#![enable(implicit_some)]\n' + header
    s += '{\n'
    for key, choices in entries:
        s += '    %d: [\n' % key
        for comment, choice in choices:
            s += '        // ' + comment + '\n        [\n'
            for b in choice:
                s += '            ' + b + ',\n'
            s += '        ],\n'
        s += '    ],\n'
    s += '}\n'
    open(root + '/pools/' + fname, 'w').write(s)

_ = '  ,'
# ---- homes: the inhabitant ("!n") stands on the floor; furniture keeps clear of the floor hatch.
bedroom = [
    [_, _, '!*d', _, _, _, _, '!*d', _, _],
    [_, 'ssd', 'ssd', _, _, _, _, 'ssf', _, _],
    [_, _, _, _, _, _, _, _, _, _],
    ['bbd', 'bbd', _, '!nd', _, 'ttc', 'ccd', _, 'rre', 'rre'],
]
kitchen = [
    [_, _, _, '!*e', _, _, _, _],
    ['jjf', 'uuf', _, _, _, 'ssd', 'ssd', _],
    [_, _, _, _, _, _, _, _],
    ['eee', 'kkd', _, '!nd', _, 'ttc', 'cce', 'ppb'],
]
loft = [
    [_, '!*d', _, _, _, _, '!*d', _],
    ['qqe', 'bbe', 'bbe', _, _, 'yyf', _, _],
    ['ffc', 'ffc', 'ffc', 'ffc', _, _, _, _],
    [_, _, _, _, _, _, _, _],
    [_, _, _, _, _, _, _, _],
    ['rrd', '!nd', _, _, 'ttc', 'ccd', _, 'ppb'],
]
snug = [
    [_, '!*e', _, _, _],
    [_, _, _, _, _],
    ['eee', _, '!nd', 'ccd', 'rrd'],
]
home_shell = ['Rock', rec('PartEnclosed'), 'Doors']
pool('home.ron', '''// Homes: one inhabitant each. Keys are the door slots a choice suits (8 top, 4 right,
// 2 bottom, 1 left); 15 suits every room.
''', [
    (2, [('a burrow entered from below, furnished to both sides',
          home_shell + [design(bedroom, x='AvoidStartDoor(0)')])]),
    (3, [('the hearth sits away from the left-hand door',
          home_shell + [design(kitchen, x='End(1)')])]),
    (6, [('the hearth sits away from the right-hand door',
          home_shell + [design(kitchen, x='Start(1)')])]),
    (7, [('a loft over the living floor',
          home_shell + [design(loft, x='AvoidStartDoor(1)')])]),
    (15, [('a bedroom', home_shell + [design(bedroom, x='AvoidStartDoor(1)')]),
          ('a snug under a domed roof',
           ['Rock', rec('Domed', size='(0, 30)'), rec('Floored'), rec('Walled'), 'Doors', design(snug, x='AvoidStartDoor(2)')])]),
])

# ---- settlement rooms: workshops, stores and halls between the homes.
workshop = [
    [_, _, '!*c', _, _, _, '!*c', _, _],
    ['ssd', 'ssd', _, _, _, _, _, 'iia', 'iia'],
    [_, _, _, _, _, _, _, _, _],
    ['[]c', '[]c', _, 'ttc', 'ttc', _, 'kkd', '[]c', 'ooa'],
]
store = [
    ['[]c', _, _, _, _, _, _],
    ['[]c', '[]c', _, _, _, 'jjd', _],
    ['[]c', '[]c', '[]c', _, 'kkd', 'kkd', 'uue'],
]
hall = [
    ['aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa'],
    ['||c', _, _, _, '!*d', _, _, _, '||c'],
    ['||c', _, _, _, _, _, _, _, '||c'],
    ['||c', _, 'ttc', 'ttc', 'ttc', 'ttc', 'ttc', _, '||c'],
    ['||c', _, 'ccd', _, 'ccd', _, 'ccd', _, '||c'],
]
weaver = [
    [_, 'nne', 'nne', 'nne', _],
    [_, _, '!*f', _, _],
    ['yyf', 'yyf', _, 'hhb', 'hhb'],
]
room_shell = ['Rock', rec('PartEnclosed'), 'Doors', 'Passages']
pool('domestic.ron', '''// Settlement rooms between the homes: workshops, stores and meeting halls.
''', [
    (5, [('a store reached through side doors', room_shell + [design(store, x='Start(1)')])]),
    (10, [('a weaver\'s room reached from above and below', room_shell + [design(weaver, x='AvoidStartDoor(1)')])]),
    (15, [('a workshop', room_shell + [design(workshop, x='AvoidStartDoor(0)')]),
          ('a store', room_shell + [design(store, x='AvoidStartDoor(2)')]),
          ('a meeting hall after the settlement\'s own plan',
           room_shell + [rec('Template', name='"meeting hall"')]),
          ('a loom room', room_shell + [design(weaver, x='AvoidStartDoor(3)')])]),
])

# ---- cabins: a shelter standing in the open cave.
cabin = [
    ['^^a', '^^a', '^^a', '^^a', '^^a', '^^a', '^^a', '^^a'],
    ['||c', _, _, '!*e', _, _, _, '||c'],
    ['||c', _, _, _, _, _, _, '||c'],
    ['||c', 'eee', _, _, 'hhb', 'hhb', _, 'ddc'],
    ['==c', '==c', '==c', '==c', '==c', '==c', '==c', '==c'],
]
lean_to = [
    ['^^a', '^^a', '^^a', '^^a', '^^a', _],
    [_, _, '!*e', _, '||c', _],
    ['[]c', 'kkd', _, _, '||c', _],
    ['==c', '==c', '==c', '==c', '==c', '==c'],
]
pool('cabins.ron', '''// Cabins: shelters standing in the open cave, which is left as it is around them.
''', [
    (1, [('a lean-to with its back to the left-hand door', [design(lean_to, x='End(2)')])]),
    (4, [('a lean-to with its back to the right-hand door', [design(lean_to, x='Start(2)')])]),
    (15, [('a cabin on a plank floor', ['Doors', design(cabin, x='AvoidStartDoor(0)')]),
          ('a lean-to', ['Doors', design(lean_to, x='AvoidStartDoor(0)')])]),
])

# ---- monuments: the settlement's name over a colonnade, with its bit chart.
monument = [
    ['aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa', 'aaa'],
    [_, _, _, _, _, ':S,', _, _, _, _, _],
    [_, _, _, _, _, _, _, _, _, _, _],
    ['||c', _, '!*d', _, _, _, _, _, '!*d', _, '||c'],
    ['||c', _, _, _, _, _, _, _, _, _, '||c'],
    ['||c', _, _, _, _, ':B,', _, _, _, _, '||c'],
    ['||c', _, _, _, _, _, _, _, _, _, '||c'],
    ['||c', _, _, _, _, _, _, _, _, _, '||c'],
    ['%%d', '%%d', '%%d', '%%d', '%%d', '%%d', '%%d', '%%d', '%%d', '%%d', '%%d'],
]
plinth = [
    [_, _, ':S,', _, _],
    [_, _, _, _, _],
    [_, '!*f', _, '!*f', _],
    [_, 'uue', _, 'uue', _],
    ['##c', '##c', '##c', '##c', '##c'],
]
pool('monuments.ron', '''// Monuments: each shows its settlement's name.
''', [
    (15, [('a colonnade under the settlement\'s name',
           ['Rock', rec('PartEnclosed'), 'Doors', 'FullWidthPassages', design(monument, x='AvoidStartDoor(0)')]),
          ('a plinth with two urns',
           ['Rock', rec('PartEnclosed'), 'Doors', design(plinth, x='AvoidStartDoor(0)')])]),
])

# ---- groves.
pool('groves.ron', '''// Groves: the growth pattern with the district's name.
''', [
    (15, [('a grove on a cleared floor', ['Empty', 'Doors', 'Grove']),
          ('a grove in the cave as it is', ['Grove'])]),
])

# ---- relics.
shrine = [
    [_, '!*f', _, _, _, '!*f', _],
    [_, '&&e', '&&e', '&&e', '&&e', '&&e', _],
    [_, '&&e', _, _, _, '&&e', _],
    [_, _, _, '**f', _, _, _],
    ['##c', '##c', '%%d', '%%d', '%%d', '##c', '##c'],
]
pool('relics.ron', '''// Relic rooms: a shrine to hold the relic.
''', [
    (15, [('a shrine behind lattice screens',
           ['Rock', rec('PartEnclosed'), 'Doors', 'Passages', design(shrine, x='AvoidStartDoor(0)')]),
          ('a bare shrine', ['Rock', rec('PartEnclosed'), 'Doors', design(shrine[3:], x='AvoidStartDoor(0)')])]),
])

# ---- items.
stand = [
    [_, '!*d', _],
    [_, '!ic', _],
    ['ssd', 'ssd', 'ssd'],
]
pool('items.ron', '''// Item rooms: the item on a stand.
''', [
    (15, [('an item on a shelf',
           ['Rock', rec('PartEnclosed'), 'Doors', design(stand, x='AvoidStartDoor(0)')]),
          ('an item in a niche of the open cave', ['Doors', design(stand, x='AvoidStartDoor(2)')])]),
])
