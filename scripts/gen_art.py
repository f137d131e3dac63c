#!/usr/bin/env python3
"""Writes the game's artwork as SVG files under resources/art/.

Everything is drawn here from simple shapes, so the look can be changed in one place and the
files regenerated:  python3 scripts/gen_art.py
Pictures meant to be tinted by the game (pieces, the turn ring, tab outlines) are drawn white.
"""
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "art")

INK = "#1f2a33"
PAPER = "#fbf7ee"
NIGHT = "#13293d"
NIGHT_SOFT = "#1d3b57"
ACCENT = "#f28c28"
SKY = "#2e86ab"
GOLD = "#e9c46a"
LEAF = "#3a9d5d"
BERRY = "#d1495b"
FONT = "DejaVu Sans"


def write(name, w, h, body, defs=""):
    path = os.path.join(ROOT, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
           f'<defs>{defs}</defs>{body}</svg>\n')
    with open(path, "w") as f:
        f.write(svg)


def text(x, y, s, size, fill, weight="bold", anchor="middle", extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{fill}" text-anchor="{anchor}" {extra}>{s}</text>')


def lin(id_, c1, c2, x2=0, y2=1):
    return (f'<linearGradient id="{id_}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/></linearGradient>')


def rad(id_, c1, c2, o1=1, o2=1):
    return (f'<radialGradient id="{id_}" cx="0.5" cy="0.5" r="0.5">'
            f'<stop offset="0" stop-color="{c1}" stop-opacity="{o1}"/>'
            f'<stop offset="1" stop-color="{c2}" stop-opacity="{o2}"/></radialGradient>')


def house_path(x, y, s, fill, stroke=INK, sw=None):
    """A small house with its base at (x, y + s), s wide."""
    sw = sw if sw is not None else s * 0.07
    return (f'<path d="M{x} {y + s * 0.45} L{x + s / 2} {y} L{x + s} {y + s * 0.45} L{x + s * 0.86} {y + s * 0.45} '
            f'L{x + s * 0.86} {y + s} L{x + s * 0.14} {y + s} L{x + s * 0.14} {y + s * 0.45} Z" '
            f'fill="{fill}" stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"/>')


# --- backgrounds -----------------------------------------------------------------------------

def backgrounds():
    rnd = random.Random(7)
    tiles = []
    for _ in range(46):
        x, y = rnd.randint(-60, 1080), rnd.randint(-60, 1920)
        s = rnd.choice([60, 80, 110])
        c = rnd.choice([ACCENT, SKY, GOLD, LEAF, BERRY, "#9b5de5"])
        tiles.append(f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="{s * 0.18}" fill="{c}" '
                     f'opacity="{rnd.choice([0.05, 0.07, 0.09])}" transform="rotate(-18 {x} {y})"/>')
    defs = lin("g", "#1b3f5e", "#0c1c2b") + rad("glow", "#f2a65a", "#f2a65a", 0.35, 0)
    write("backgrounds/title", 1080, 1920,
          '<rect width="1080" height="1920" fill="url(#g)"/>' + "".join(tiles) +
          '<ellipse cx="540" cy="440" rx="620" ry="520" fill="url(#glow)"/>', defs)
    write("backgrounds/page", 1080, 1920,
          '<rect width="1080" height="1920" fill="url(#g)"/>' + "".join(tiles[:24]) +
          '<ellipse cx="540" cy="300" rx="700" ry="420" fill="url(#glow)" opacity="0.6"/>', defs)
    write("backgrounds/board", 1080, 1920,
          '<rect width="1080" height="1920" fill="url(#g)"/>'
          '<ellipse cx="540" cy="1010" rx="760" ry="700" fill="#2c6e63" opacity="0.25"/>',
          lin("g", "#173a52", "#0b1826"))
    # The board's middle: felt with a faint diamond pattern and an inner rule.
    pattern = []
    for i in range(-8, 9):
        pattern.append(f'<line x1="{370 + i * 90}" y1="0" x2="{370 + i * 90 + 740}" y2="740" stroke="#ffffff" '
                       f'stroke-opacity="0.06" stroke-width="3"/>')
        pattern.append(f'<line x1="{370 + i * 90}" y1="0" x2="{370 + i * 90 - 740}" y2="740" stroke="#ffffff" '
                       f'stroke-opacity="0.06" stroke-width="3"/>')
    write("backgrounds/felt", 740, 740,
          '<rect width="740" height="740" fill="url(#f)"/>' + "".join(pattern) +
          '<rect x="18" y="18" width="704" height="704" rx="18" fill="none" stroke="#ffffff" stroke-opacity="0.35" '
          'stroke-width="4" stroke-dasharray="14 10"/>',
          rad("f", "#d8efdc", "#a9d3b6"))


# --- logos and interface pictures ------------------------------------------------------------

def logos():
    colors = [BERRY, ACCENT, GOLD, LEAF, SKY, "#9b5de5", "#ff7f50", "#2ec27e"]
    seg = []
    for i in range(8):
        a0, a1 = i * 45 - 90, i * 45 - 90 + 41
        r0, r1 = 150, 196

        def p(r, a):
            return 210 + r * math.cos(math.radians(a)), 210 + r * math.sin(math.radians(a))
        (x0, y0), (x1, y1), (x2, y2), (x3, y3) = p(r1, a0), p(r1, a1), p(r0, a1), p(r0, a0)
        seg.append(f'<path d="M{x0:.1f} {y0:.1f} A{r1} {r1} 0 0 1 {x1:.1f} {y1:.1f} L{x2:.1f} {y2:.1f} '
                   f'A{r0} {r0} 0 0 0 {x3:.1f} {y3:.1f} Z" fill="{colors[i]}"/>')
    write("ui/logo", 420, 420,
          '<circle cx="210" cy="214" r="204" fill="#000" opacity="0.25"/>'
          '<circle cx="210" cy="210" r="204" fill="' + PAPER + '"/>' + "".join(seg) +
          '<circle cx="210" cy="210" r="140" fill="url(#c)"/>' +
          house_path(130, 112, 160, ACCENT, INK, 9) +
          '<rect x="190" y="206" width="40" height="66" rx="6" fill="' + INK + '"/>'
          '<rect x="162" y="170" width="30" height="26" rx="4" fill="' + GOLD + '"/>'
          '<rect x="228" y="170" width="30" height="26" rx="4" fill="' + GOLD + '"/>',
          rad("c", "#d8efdc", "#9fcbb0"))
    write("ui/board_logo", 520, 340,
          '<g transform="rotate(-12 260 170)">'
          '<rect x="30" y="90" width="460" height="160" rx="34" fill="' + NIGHT + '" opacity="0.9"/>'
          '<rect x="42" y="102" width="436" height="136" rx="26" fill="none" stroke="' + GOLD + '" stroke-width="4"/>'
          + text(260, 198, "TOLLARO", 84, PAPER, extra='letter-spacing="6"') +
          house_path(225, 26, 70, ACCENT, INK, 5) + '</g>')
    write("ui/coin", 64, 64,
          '<circle cx="32" cy="34" r="29" fill="#b8860b"/><circle cx="32" cy="31" r="29" fill="url(#g)"/>'
          '<circle cx="32" cy="31" r="21" fill="none" stroke="#fff3c4" stroke-width="3" opacity="0.8"/>'
          + text(32, 42, "T", 30, "#8a5a00"),
          lin("g", "#ffe08a", "#e0a526"))



def icons():
    w = "#ffffff"
    st = f'stroke="{w}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round" fill="none"'
    # gear
    teeth = []
    for i in range(8):
        a = i * 45
        teeth.append(f'<rect x="44" y="6" width="12" height="20" rx="3" fill="{w}" transform="rotate({a} 50 50)"/>')
    write("ui/gear", 100, 100, "".join(teeth) + f'<circle cx="50" cy="50" r="28" fill="{w}"/>'
          f'<circle cx="50" cy="50" r="12" fill="{NIGHT_SOFT}"/>')
    write("ui/help", 100, 100, f'<circle cx="50" cy="50" r="42" {st}/>' + text(50, 68, "?", 54, w))
    write("ui/power", 100, 100, f'<path d="M30 28 A30 30 0 1 0 70 28" {st}/><line x1="50" y1="12" x2="50" y2="50" {st}/>')
    write("ui/back", 100, 100, '<path d="M60 18 L28 50 L60 82" ' + st.replace('stroke-width="9"', 'stroke-width="12"') + '/>')
    write("ui/menu", 100, 100, f'<rect x="30" y="24" width="14" height="52" rx="4" fill="{w}"/>'
          f'<rect x="56" y="24" width="14" height="52" rx="4" fill="{w}"/>')
    write("ui/build", 100, 100, house_path(14, 10, 62, w, w, 0) +
          f'<circle cx="74" cy="74" r="20" fill="{w}" stroke="{LEAF}" stroke-width="5"/>'
          f'<path d="M74 63 V85 M63 74 H85" stroke="{LEAF}" stroke-width="6" stroke-linecap="round"/>')
    write("ui/sell", 100, 100, house_path(14, 10, 62, w, w, 0) +
          f'<circle cx="74" cy="74" r="20" fill="{w}" stroke="{BERRY}" stroke-width="5"/>'
          f'<path d="M63 74 H85" stroke="{BERRY}" stroke-width="6" stroke-linecap="round"/>')
    write("ui/mortgage", 100, 100, f'<path d="M24 10 H62 L78 26 V90 H24 Z" fill="{w}"/>'
          f'<path d="M34 42 H68 M34 56 H68 M34 70 H56" stroke="#8a5a9e" stroke-width="6" stroke-linecap="round"/>')
    write("ui/redeem", 100, 100, f'<circle cx="34" cy="50" r="20" {st}/><path d="M54 50 H90 M78 50 V66 M88 50 V62" {st}/>')
    write("ui/trade", 100, 100, f'<path d="M14 36 H78 M64 20 L80 36 L64 52" {st}/><path d="M86 66 H22 M36 50 L20 66 L36 82" {st}/>')
    write("ui/log", 100, 100, f'<rect x="18" y="10" width="64" height="80" rx="10" fill="{w}"/>'
          f'<path d="M32 32 H68 M32 50 H68 M32 68 H56" stroke="{NIGHT_SOFT}" stroke-width="7" stroke-linecap="round"/>')
    write("ui/chat", 100, 100, f'<path d="M14 18 H86 V66 H44 L24 84 V66 H14 Z" fill="{w}" stroke-linejoin="round"/>'
          f'<circle cx="34" cy="42" r="6" fill="{NIGHT_SOFT}"/><circle cx="50" cy="42" r="6" fill="{NIGHT_SOFT}"/>'
          f'<circle cx="66" cy="42" r="6" fill="{NIGHT_SOFT}"/>')
    write("ui/eye", 100, 100, f'<path d="M8 50 Q50 8 92 50 Q50 92 8 50 Z" {st}/><circle cx="50" cy="50" r="14" fill="{w}"/>')
    write("ui/plus", 100, 100, f'<path d="M50 20 V80 M20 50 H80" ' + st.replace('stroke-width="9"', 'stroke-width="14"') + '/>')
    write("ui/minus", 100, 100, f'<path d="M20 50 H80" ' + st.replace('stroke-width="9"', 'stroke-width="14"') + '/>')
    # jail bars alone, to stand in front of a piece
    write("ui/bars", 100, 100, f'<rect x="6" y="6" width="88" height="88" rx="10" fill="none" stroke="{INK}" stroke-width="6"/>'
          f'<path d="M28 6 V94 M50 6 V94 M72 6 V94" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
          f'<rect x="6" y="44" width="88" height="7" fill="{INK}"/>')
    # the auction's show-board button: drawn whole, so the game's tint can darken it when pressed
    write("ui/show_board", 100, 100, f'<circle cx="50" cy="53" r="46" fill="#000" opacity="0.22"/>'
          f'<circle cx="50" cy="50" r="46" fill="{NIGHT_SOFT}" stroke="#ffffff" stroke-width="4"/>'
          f'<path d="M18 50 Q50 20 82 50 Q50 80 18 50 Z" fill="none" stroke="#ffffff" stroke-width="6" stroke-linejoin="round"/>'
          f'<circle cx="50" cy="50" r="11" fill="#ffffff"/>')
    # the auctioneer's hammer: a head on a handle, over its block
    write("ui/gavel", 100, 100, f'<rect x="22" y="14" width="46" height="24" rx="6" fill="{w}" transform="rotate(-35 45 26)"/>'
          f'<path d="M52 36 L84 72" stroke="{w}" stroke-width="11" stroke-linecap="round"/>'
          f'<rect x="14" y="78" width="48" height="12" rx="5" fill="{w}"/>')

    def round_icon(name, color, body):
        write(name, 140, 140, f'<circle cx="70" cy="74" r="64" fill="#000" opacity="0.18"/>'
              f'<circle cx="70" cy="70" r="64" fill="{color}"/>' + body)
    note = (f'<path d="M58 96 V38 L98 30 V86" stroke="#fff" stroke-width="9" fill="none" stroke-linejoin="round"/>'
            f'<ellipse cx="49" cy="97" rx="14" ry="11" fill="#fff"/><ellipse cx="89" cy="88" rx="14" ry="11" fill="#fff"/>')
    speaker = (f'<path d="M32 56 H50 L74 36 V104 L50 84 H32 Z" fill="#fff" stroke="#fff" stroke-width="4" stroke-linejoin="round"/>'
               f'<path d="M86 52 Q98 70 86 88 M96 42 Q114 70 96 98" stroke="#fff" stroke-width="7" fill="none" stroke-linecap="round"/>')
    slash = '<line x1="32" y1="108" x2="108" y2="32" stroke="#fff" stroke-width="10" stroke-linecap="round"/>'
    round_icon("ui/music_on", LEAF, note)
    round_icon("ui/music_off", "#8a949c", note + slash)
    round_icon("ui/sound_on", SKY, speaker)
    round_icon("ui/sound_off", "#8a949c", speaker.replace('<path d="M86', '<path opacity="0" d="M86') + slash)
    write("ui/badge_saved", 220, 220,
          '<circle cx="110" cy="114" r="96" fill="#000" opacity="0.25"/><circle cx="110" cy="110" r="96" fill="' + LEAF + '"/>'
          '<circle cx="110" cy="110" r="80" fill="none" stroke="#fff" stroke-width="5" stroke-dasharray="10 8"/>'
          '<path d="M72 112 L98 138 L150 82" stroke="#fff" stroke-width="14" fill="none" stroke-linecap="round" stroke-linejoin="round"/>'
          + text(110, 176, "SAVED", 24, "#fff"))


def tabs():
    write("ui/tab_active", 336, 150,
          '<rect x="0" y="0" width="336" height="150" rx="26" fill="url(#g)"/>'
          '<rect x="3" y="3" width="330" height="60" rx="23" fill="#ffffff" opacity="0.07"/>'
          '<rect x="2" y="2" width="332" height="146" rx="25" fill="none" stroke="' + GOLD + '" stroke-opacity="0.6" stroke-width="3"/>',
          lin("g", "#2a5b82", "#132f48"))
    write("ui/tab_inactive", 336, 150,
          '<rect x="0" y="0" width="336" height="150" rx="26" fill="#ffffff"/>'
          '<rect x="2" y="2" width="332" height="146" rx="25" fill="none" stroke="#000" stroke-opacity="0.12" stroke-width="3"/>')
    write("ui/tab_outline", 350, 164,
          '<rect x="4" y="4" width="342" height="156" rx="30" fill="none" stroke="#fff" stroke-width="8"/>')
    write("ui/name_tag", 196, 10, '<rect x="0" y="2" width="196" height="6" rx="3" fill="#000" opacity="0.12"/>')
    write("ui/ring", 132, 132, '<circle cx="66" cy="66" r="60" fill="none" stroke="#fff" stroke-width="10"/>')


def effects():
    rays = []
    for i in range(16):
        a = i * 22.5
        rays.append(f'<path d="M450 450 L{450 + 460 * math.cos(math.radians(a - 5)):.1f} {450 + 460 * math.sin(math.radians(a - 5)):.1f} '
                    f'L{450 + 460 * math.cos(math.radians(a + 5)):.1f} {450 + 460 * math.sin(math.radians(a + 5)):.1f} Z" '
                    f'fill="url(#r)"/>')
    write("ui/sunray", 900, 900, "".join(rays), rad("r", "#fff3b0", GOLD, 0.9, 0))
    write("ui/crown", 400, 400,
          '<ellipse cx="200" cy="330" rx="150" ry="22" fill="#000" opacity="0.25"/>'
          '<path d="M70 290 L50 120 L135 200 L200 80 L265 200 L350 120 L330 290 Z" fill="url(#g)" stroke="#9a6a00" stroke-width="8" stroke-linejoin="round"/>'
          '<rect x="68" y="280" width="264" height="44" rx="12" fill="#d99a1e" stroke="#9a6a00" stroke-width="8"/>'
          '<circle cx="200" cy="230" r="22" fill="' + BERRY + '"/><circle cx="125" cy="250" r="14" fill="' + SKY + '"/>'
          '<circle cx="275" cy="250" r="14" fill="' + LEAF + '"/>'
          '<circle cx="50" cy="118" r="14" fill="#ffe08a"/><circle cx="200" cy="76" r="16" fill="#ffe08a"/><circle cx="350" cy="118" r="14" fill="#ffe08a"/>',
          lin("g", "#ffe08a", "#e9a92a"))
    drops = "".join(f'<path d="M{x} {y} q-9 18 0 26 q9 -8 0 -26 z" fill="#7fb3d5"/>' for x, y in
                    [(140, 290), (190, 320), (240, 295), (290, 325)])
    write("ui/cloud", 400, 400,
          '<path d="M110 260 a60 60 0 0 1 10 -118 a80 80 0 0 1 150 -10 a60 60 0 0 1 30 128 z" fill="#c8d1d8" stroke="#8896a1" stroke-width="8" stroke-linejoin="round"/>'
          + drops)
    rnd = random.Random(3)
    bits = []
    for _ in range(70):
        x, y = rnd.randint(20, 1060), rnd.randint(20, 880)
        c = rnd.choice([ACCENT, SKY, GOLD, LEAF, BERRY, "#9b5de5", "#ffffff"])
        bits.append(f'<rect x="{x}" y="{y}" width="{rnd.randint(10, 20)}" height="{rnd.randint(18, 34)}" rx="3" fill="{c}" '
                    f'transform="rotate({rnd.randint(0, 180)} {x} {y})"/>')
    write("ui/confetti", 1080, 900, "".join(bits))
    write("ui/sparkle", 40, 40, '<path d="M20 0 L25 15 L40 20 L25 25 L20 40 L15 25 L0 20 L15 15 Z" fill="#ffe08a" stroke="#fff" stroke-width="1.5"/>')
    write("ui/dice_glow", 400, 260, '<ellipse cx="200" cy="130" rx="196" ry="126" fill="url(#r)"/>', rad("r", "#fff3b0", GOLD, 0.75, 0))
    write("ui/house", 33, 32, house_path(1.5, 1.5, 29, "#3fb26b", "#1d5e37", 2.5))
    write("ui/hotel", 56, 40, '<rect x="3" y="9" width="50" height="29" rx="4" fill="#d64545" stroke="#7a1f1f" stroke-width="3"/>'
          '<path d="M3 12 L28 2 L53 12" fill="#d64545" stroke="#7a1f1f" stroke-width="3" stroke-linejoin="round"/>'
          '<rect x="23" y="22" width="10" height="16" fill="#7a1f1f"/>')
    write("ui/house_big", 300, 300, '<ellipse cx="150" cy="268" rx="120" ry="18" fill="#000" opacity="0.2"/>' +
          house_path(40, 40, 220, "#3fb26b", "#1d5e37", 12) +
          '<rect x="125" y="170" width="50" height="90" rx="6" fill="#1d5e37"/>'
          '<rect x="82" y="150" width="34" height="34" rx="4" fill="#fff3c4"/><rect x="184" y="150" width="34" height="34" rx="4" fill="#fff3c4"/>')
    write("ui/arrow", 34, 44, '<path d="M6 6 L28 22 L6 38" stroke="' + ACCENT + '" stroke-width="8" fill="none" '
          'stroke-linecap="round" stroke-linejoin="round"/>')
    for name, color, flip in (("ui/trade_out", BERRY, False), ("ui/trade_in", LEAF, True)):
        arrow = '<path d="M10 18 H26 M20 11 L27 18 L20 25" stroke="#fff" stroke-width="4" fill="none" stroke-linecap="round" stroke-linejoin="round"/>'
        if flip:
            arrow = '<g transform="rotate(180 18 18)">' + arrow + '</g>'
        write(name, 36, 36, f'<circle cx="18" cy="18" r="16" fill="{color}" stroke="#fff" stroke-width="2.5"/>' + arrow)
    write("ui/build_badge", 70, 42, '<rect x="1" y="1" width="68" height="40" rx="20" fill="' + LEAF + '" stroke="#1d5e37" stroke-width="2"/>')
    write("ui/sell_badge", 70, 42, '<rect x="1" y="1" width="68" height="40" rx="20" fill="' + BERRY + '" stroke="#7a1f1f" stroke-width="2"/>')


# --- squares ---------------------------------------------------------------------------------

def tiles():
    def square_icon(name, body, size=100):
        write("tiles/" + name, size, size, body)
    square_icon("fortune", '<circle cx="50" cy="50" r="44" fill="' + ACCENT + '" stroke="#b35f12" stroke-width="5"/>'
                + text(50, 72, "?", 64, "#fff"))
    square_icon("treasury", '<rect x="12" y="40" width="76" height="46" rx="6" fill="#b0733c" stroke="#5c3515" stroke-width="5"/>'
                '<path d="M12 44 Q12 16 50 16 Q88 16 88 44 Z" fill="#c98a4b" stroke="#5c3515" stroke-width="5" stroke-linejoin="round"/>'
                '<rect x="12" y="40" width="76" height="10" fill="' + GOLD + '" stroke="#5c3515" stroke-width="3"/>'
                '<rect x="42" y="44" width="16" height="20" rx="3" fill="' + GOLD + '" stroke="#5c3515" stroke-width="3"/>')
    square_icon("station", '<rect x="20" y="10" width="60" height="64" rx="14" fill="' + SKY + '" stroke="' + INK + '" stroke-width="5"/>'
                '<rect x="30" y="20" width="40" height="22" rx="4" fill="#dff3ff"/>'
                '<circle cx="34" cy="58" r="6" fill="#ffe08a"/><circle cx="66" cy="58" r="6" fill="#ffe08a"/>'
                '<path d="M28 90 L36 74 M72 90 L64 74" stroke="' + INK + '" stroke-width="6" stroke-linecap="round"/>')
    square_icon("wagelevy", '<rect x="22" y="8" width="56" height="84" rx="6" fill="#ffffff" stroke="' + INK + '" stroke-width="5"/>'
                '<path d="M32 28 H68 M32 42 H68 M32 56 H56" stroke="#9aa5ad" stroke-width="5" stroke-linecap="round"/>'
                '<circle cx="62" cy="72" r="15" fill="' + GOLD + '" stroke="#9a6a00" stroke-width="4"/>'
                + text(62, 79, "$", 20, "#8a5a00"))
    square_icon("wealthlevy", '<path d="M20 40 L34 20 H66 L80 40 L50 86 Z" fill="#9fd8f5" stroke="' + INK + '" stroke-width="5" stroke-linejoin="round"/>'
                '<path d="M20 40 H80 M34 20 L50 86 L66 20" stroke="' + INK + '" stroke-width="3" fill="none"/>')
    square_icon("electric", '<circle cx="50" cy="40" r="28" fill="#ffe066" stroke="' + INK + '" stroke-width="5"/>'
                '<rect x="38" y="66" width="24" height="18" rx="3" fill="#9aa5ad" stroke="' + INK + '" stroke-width="4"/>'
                '<path d="M44 30 L56 30 L46 46 L56 46" stroke="#b35f12" stroke-width="4" fill="none" stroke-linejoin="round"/>')
    square_icon("water", '<path d="M50 10 Q78 48 76 62 A26 26 0 0 1 24 62 Q22 48 50 10 Z" fill="#4cb3e6" stroke="' + INK + '" stroke-width="5" stroke-linejoin="round"/>'
                '<path d="M36 62 Q38 74 50 76" stroke="#fff" stroke-width="5" fill="none" stroke-linecap="round"/>')
    # A pale arrow in no seat's colour: the pieces that start on it stay easy to see.
    write("tiles/go", 100, 100,
          '<path d="M12 62 H62 V44 L90 70 L62 96 V78 H12 Z" fill="#ddd3bf" stroke="' + INK + '" stroke-width="4" stroke-linejoin="round"/>'
          + text(50, 38, "GO", 40, INK))
    write("tiles/jail", 100, 100,
          '<rect x="12" y="12" width="76" height="76" rx="8" fill="#f2b134" stroke="' + INK + '" stroke-width="5"/>'
          '<path d="M30 12 V88 M50 12 V88 M70 12 V88" stroke="' + INK + '" stroke-width="7"/>'
          '<rect x="12" y="44" width="76" height="8" fill="' + INK + '"/>')
    write("tiles/restroom", 100, 100,
          '<circle cx="66" cy="34" r="22" fill="' + LEAF + '" stroke="#1d5e37" stroke-width="4"/>'
          '<rect x="63" y="50" width="6" height="30" fill="#6b4a2a"/>'
          '<rect x="12" y="58" width="48" height="8" rx="3" fill="#b0733c" stroke="#5c3515" stroke-width="3"/>'
          '<rect x="12" y="46" width="48" height="7" rx="3" fill="#b0733c" stroke="#5c3515" stroke-width="3"/>'
          '<path d="M18 66 V84 M54 66 V84" stroke="#5c3515" stroke-width="5" stroke-linecap="round"/>')
    write("tiles/gotojail", 100, 100,
          '<path d="M50 8 L86 22 V50 Q86 78 50 92 Q14 78 14 50 V22 Z" fill="' + SKY + '" stroke="' + INK + '" stroke-width="5" stroke-linejoin="round"/>'
          '<path d="M50 28 L56 44 L73 44 L59 54 L64 70 L50 60 L36 70 L41 54 L27 44 L44 44 Z" fill="' + GOLD + '" stroke="#9a6a00" stroke-width="2"/>')
    write("tiles/band_border", 80, 27, '<rect x="0" y="24.5" width="80" height="2.5" fill="' + INK + '"/>')
    write("tiles/mortgaged", 70, 70,
          '<g transform="rotate(-30 35 35)"><rect x="-2" y="24" width="74" height="22" rx="4" fill="#ffffff" fill-opacity="0.85" '
          'stroke="' + BERRY + '" stroke-width="3"/>' + text(35, 40, "MORTGAGED", 9.5, BERRY) + '</g>')


def pieces():
    shape = ('<path d="M15 2 A8 8 0 0 1 20.5 15.6 L24 26 Q29 28 29 33 Q29 37 15 37 Q1 37 1 33 Q1 28 6 26 L9.5 15.6 '
             'A8 8 0 0 1 15 2 Z" fill="#ffffff"/>')
    write("pieces/shape", 30, 38, shape)
    write("pieces/shade", 30, 38,
          '<path d="M15 2 A8 8 0 0 1 20.5 15.6 L24 26 Q29 28 29 33 Q29 37 15 37 Q1 37 1 33 Q1 28 6 26 L9.5 15.6 '
          'A8 8 0 0 1 15 2 Z" fill="none" stroke="#10202c" stroke-width="1.6" stroke-opacity="0.85"/>'
          '<path d="M19 4 A8 8 0 0 1 20 14.5 L23 25 Q28 28 28 33 Q28 36 20 36.4 Q24 31 21 25 L18.5 15 A7 7 0 0 0 19 4 Z" '
          'fill="#000" opacity="0.22"/>'
          '<ellipse cx="12" cy="7.5" rx="2.6" ry="2" fill="#fff" opacity="0.7"/>')


def dice():
    pips = {1: [(50, 50)], 2: [(28, 28), (72, 72)], 3: [(28, 28), (50, 50), (72, 72)],
            4: [(28, 28), (72, 28), (28, 72), (72, 72)], 5: [(28, 28), (72, 28), (50, 50), (28, 72), (72, 72)],
            6: [(28, 26), (72, 26), (28, 50), (72, 50), (28, 74), (72, 74)]}
    for n, ps in pips.items():
        dots = "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="{BERRY if n == 1 else INK}"/>' for x, y in ps)
        write(f"dice/{n}", 100, 100,
              '<rect x="4" y="8" width="92" height="90" rx="20" fill="#b9b2a3"/>'
              '<rect x="4" y="4" width="92" height="90" rx="20" fill="url(#g)" stroke="#8d8677" stroke-width="2"/>' + dots,
              lin("g", "#ffffff", "#ece6d8"))


def cards():
    write("cards/fortune", 210, 150,
          '<rect x="6" y="10" width="198" height="136" rx="16" fill="#000" opacity="0.25"/>'
          '<rect x="4" y="4" width="198" height="136" rx="16" fill="' + ACCENT + '" stroke="#fff" stroke-width="6"/>'
          '<rect x="16" y="16" width="174" height="112" rx="10" fill="none" stroke="#fff" stroke-opacity="0.5" stroke-width="3"/>'
          + text(103, 100, "?", 72, "#fff") + text(103, 126, "FORTUNE", 16, "#fff"))
    write("cards/treasury", 210, 150,
          '<rect x="6" y="10" width="198" height="136" rx="16" fill="#000" opacity="0.25"/>'
          '<rect x="4" y="4" width="198" height="136" rx="16" fill="' + SKY + '" stroke="#fff" stroke-width="6"/>'
          '<rect x="16" y="16" width="174" height="112" rx="10" fill="none" stroke="#fff" stroke-opacity="0.5" stroke-width="3"/>'
          '<g transform="translate(68 26) scale(0.7)"><rect x="12" y="40" width="76" height="46" rx="6" fill="#ffe08a"/>'
          '<path d="M12 44 Q12 16 50 16 Q88 16 88 44 Z" fill="#fff3c4"/></g>' + text(103, 126, "TREASURY", 16, "#fff"))
    write("cards/deed", 240, 320,
          '<rect x="4" y="4" width="232" height="312" rx="14" fill="#ffffff" stroke="' + INK + '" stroke-width="4"/>'
          '<rect x="16" y="16" width="208" height="70" rx="6" fill="#dddddd" stroke="' + INK + '" stroke-width="2"/>'
          + text(120, 46, "TITLE DEED", 14, INK, weight="normal"))
    write("cards/card", 420, 260,
          '<rect x="4" y="4" width="412" height="252" rx="20" fill="' + PAPER + '" stroke="' + INK + '" stroke-width="4"/>'
          '<rect x="18" y="18" width="384" height="224" rx="12" fill="none" stroke="' + ACCENT + '" stroke-width="3" stroke-dasharray="10 6"/>')


# --- guests ----------------------------------------------------------------------------------

def guests():
    bgs = ["#f28c28", "#2e86ab", "#3a9d5d", "#d1495b", "#9b5de5", "#e9c46a", "#ff7f50", "#2ec27e", "#577590",
           "#f3722c", "#43aa8b", "#f94144", "#90be6d", "#4d908e", "#f9844a", "#277da1", "#c77dff", "#06d6a0",
           "#ef476f", "#118ab2"]
    skins = ["#f5d0b5", "#e0ac8a", "#c68642", "#8d5524", "#f1c27d", "#ffdbac"]
    hairs = ["#2b1d14", "#6b3e26", "#d9a441", "#1b1b1b", "#a33b20", "#ececec", "#4a2c1a"]
    rnd = random.Random(11)
    for i, bg in enumerate(bgs):
        skin, hair = rnd.choice(skins), rnd.choice(hairs)
        style = i % 5
        parts = [f'<circle cx="60" cy="60" r="58" fill="{bg}"/>',
                 f'<circle cx="60" cy="60" r="54" fill="#ffffff" opacity="0.12"/>',
                 # shoulders, cut by the frame's own circle (Qt's SVG renderer ignores clip paths)
                 f'<path d="M18 100 Q22 82 60 80 Q98 82 102 100 A58 58 0 0 1 18 100 Z" '
                 f'fill="{rnd.choice(["#1f2a33", "#ffffff", "#264653", "#6d597a", "#e76f51"])}"/>',
                 f'<rect x="52" y="66" width="16" height="18" rx="6" fill="{skin}"/>',
                 f'<ellipse cx="60" cy="50" rx="23" ry="26" fill="{skin}"/>']
        if style == 0:
            parts.append(f'<path d="M36 46 Q38 20 60 20 Q84 20 84 46 Q76 32 60 32 Q46 32 36 46 Z" fill="{hair}"/>')
        elif style == 1:
            parts.append(f'<path d="M34 58 Q30 18 60 18 Q90 18 86 58 Q84 36 60 30 Q38 36 34 58 Z" fill="{hair}"/>')
        elif style == 2:
            parts.append(f'<circle cx="60" cy="22" r="10" fill="{hair}"/>'
                         f'<path d="M37 44 Q40 24 60 24 Q80 24 83 44 Q70 34 60 34 Q50 34 37 44 Z" fill="{hair}"/>')
        elif style == 3:
            parts.append(f'<path d="M32 40 Q34 16 60 16 Q86 16 88 40 L88 48 H32 Z" fill="{rnd.choice([ACCENT, SKY, BERRY, LEAF])}"/>'
                         f'<rect x="28" y="40" width="64" height="8" rx="4" fill="#1f2a33" opacity="0.6"/>')
        else:
            parts.append(f'<path d="M35 62 Q28 20 60 20 Q92 20 85 62 L80 86 Q84 50 74 36 Q60 44 44 38 Q36 50 40 86 Z" fill="{hair}"/>')
        parts.append(f'<circle cx="51" cy="52" r="3.2" fill="#1f2a33"/><circle cx="69" cy="52" r="3.2" fill="#1f2a33"/>')
        parts.append('<path d="M51 63 Q60 70 69 63" stroke="#7a3b2e" stroke-width="3" fill="none" stroke-linecap="round"/>')
        if i % 4 == 1:
            parts.append('<circle cx="51" cy="52" r="8" fill="none" stroke="#1f2a33" stroke-width="2.5"/>'
                         '<circle cx="69" cy="52" r="8" fill="none" stroke="#1f2a33" stroke-width="2.5"/>'
                         '<path d="M59 52 H61" stroke="#1f2a33" stroke-width="2.5"/>')
        parts.append('<circle cx="60" cy="60" r="57" fill="none" stroke="#ffffff" stroke-width="4"/>')
        write(f"guests/{i}", 120, 120, "".join(parts))
    write("guests/default", 120, 120,
          '<circle cx="60" cy="60" r="58" fill="#8a949c"/>'
          '<path d="M20 102 Q24 82 60 80 Q96 82 100 102 A58 58 0 0 1 20 102 Z" fill="#d5dbe0"/>'
          '<circle cx="60" cy="48" r="24" fill="#d5dbe0"/>'
          '<circle cx="60" cy="60" r="57" fill="none" stroke="#ffffff" stroke-width="4"/>')

# --- house adverts ---------------------------------------------------------------------------

def house_ads():
    # Full-page illustrations of our own adverts (also the banner's small picture).
    write("ads/tips", 600, 600,
          '<circle cx="300" cy="300" r="290" fill="' + NIGHT_SOFT + '"/>'
          '<circle cx="300" cy="300" r="250" fill="none" stroke="' + GOLD + '" stroke-width="6" stroke-dasharray="18 14"/>' +
          house_path(150, 250, 300, ACCENT, INK, 12) +
          '<rect x="265" y="430" width="70" height="90" rx="10" fill="' + INK + '"/>'
          '<circle cx="300" cy="170" r="78" fill="' + GOLD + '" stroke="' + INK + '" stroke-width="10"/>'
          '<rect x="270" y="240" width="60" height="36" rx="8" fill="' + PAPER + '" stroke="' + INK + '" stroke-width="8"/>'
          '<path d="M300 120 V170 M276 150 L300 172 L324 150" stroke="' + INK + '" stroke-width="9" fill="none" '
          'stroke-linecap="round" stroke-linejoin="round"/>'
          '<path d="M190 110 L160 86 M410 110 L440 86 M176 180 H140 M424 180 H460" stroke="' + GOLD + '" stroke-width="12" '
          'stroke-linecap="round"/>')
    arrows = ('<path d="M150 170 A190 190 0 0 1 450 170" stroke="' + GOLD + '" stroke-width="18" fill="none" stroke-linecap="round"/>'
              '<path d="M430 130 L458 178 L404 186 Z" fill="' + GOLD + '"/>'
              '<path d="M450 430 A190 190 0 0 1 150 430" stroke="' + GOLD + '" stroke-width="18" fill="none" stroke-linecap="round"/>'
              '<path d="M170 470 L142 422 L196 414 Z" fill="' + GOLD + '"/>')
    pieces_ = "".join(f'<circle cx="{x}" cy="{y}" r="30" fill="{c}" stroke="{INK}" stroke-width="6"/>'
                      for x, y, c in ((90, 300, BERRY), (510, 300, LEAF), (300, 560, SKY), (300, 44, ACCENT)))
    write("ads/passplay", 600, 600,
          '<circle cx="300" cy="300" r="290" fill="' + NIGHT_SOFT + '"/>' + arrows +
          '<rect x="205" y="150" width="190" height="320" rx="34" fill="' + INK + '"/>'
          '<rect x="222" y="186" width="156" height="240" rx="12" fill="' + PAPER + '"/>'
          '<circle cx="300" cy="446" r="12" fill="' + PAPER + '"/>' +
          house_path(250, 250, 100, ACCENT, INK, 6) + pieces_)
    links = "".join(f'<line x1="300" y1="300" x2="{x}" y2="{y}" stroke="{PAPER}" stroke-width="6" stroke-dasharray="14 10"/>'
                    for x, y in ((120, 170), (480, 170), (120, 430), (480, 430)))
    nodes = "".join(f'<circle cx="{x}" cy="{y}" r="44" fill="{c}" stroke="{INK}" stroke-width="8"/>'
                    for x, y, c in ((120, 170, BERRY), (480, 170, LEAF), (120, 430, GOLD), (480, 430, ACCENT)))
    write("ads/online", 600, 600,
          '<circle cx="300" cy="300" r="290" fill="' + NIGHT_SOFT + '"/>' + links +
          '<circle cx="300" cy="300" r="120" fill="' + SKY + '" stroke="' + INK + '" stroke-width="10"/>'
          '<ellipse cx="300" cy="300" rx="50" ry="120" fill="none" stroke="' + PAPER + '" stroke-width="7"/>'
          '<path d="M184 260 H416 M184 340 H416 M300 180 V420" stroke="' + PAPER + '" stroke-width="7"/>' + nodes +
          text(300, 90, "1234", 64, GOLD, extra='letter-spacing="10"'))
    write("ads/close", 100, 100, '<path d="M26 26 L74 74 M74 26 L26 74" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>')


def main():
    backgrounds()
    logos()
    icons()
    tabs()
    effects()
    tiles()
    pieces()
    dice()
    cards()
    guests()
    house_ads()
    count = sum(len(files) for _, _, files in os.walk(ROOT))
    print(f"wrote {count} pictures under {os.path.normpath(ROOT)}")


if __name__ == "__main__":
    main()
