#!/usr/bin/env python3
"""Writes the window's pictures, icon and pointer into res/.

Standard library only, so that the artwork can be rebuilt anywhere:
    python3 res/make_pictures.py
The written files are committed; the build does not run this script.

  progress_200.bmp       736 x 13, 24 bpp: the progress fill
  folder_closed_201.bmp  19 x 18, 24 bpp: browse button at rest
  folder_open_202.bmp    19 x 18, 24 bpp: browse button while hovered
  icon_128_NN.png        the program's icon at NN x NN pixels, 16 to 256
  zeltacrypt.svg         the same icon, scalable
  mime_NN.png            the icon of an encrypted file (application-x-zelta-encrypted)
                         at NN x NN pixels: the padlock on a sheet of paper
  mime.svg               the same, scalable
  hand_136.png           32 x 32 pointing hand, black outline, white fill;
                         hot spot 12, 2 (set where the pointer is made)

The three bitmaps come twice: NAME.bmp for screens at scale 1 and
NAME@2x.bmp, drawn at twice the size (finer shading and outlines, not
doubled pixels), for screens at scale 2.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# --- file writers -----------------------------------------------------------


def write_bmp24(path, rows):
    """rows: top row first, each a list of (r, g, b)."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3          # rows are padded to 4 bytes
    pixels = bytearray()
    for row in reversed(rows):             # BMP stores the bottom row first
        assert len(row) == width
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))       # and each pixel as B, G, R
        line += bytes(stride - len(line))
        pixels += line
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels),
                              2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(file_header + info_header + pixels)


def write_png_rgba(path, rows):
    """rows: top row first, each a list of (r, g, b, a)."""
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        assert len(row) == width
        raw.append(0)                      # filter type: none
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
                chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def from_art(art, palette):
    rows = []
    for line in art:
        rows.append([palette[ch] for ch in line])
    return rows


# --- picture 200: the progress fill ------------------------------------------

PROGRESS_WIDTH = 736
PROGRESS_TOP = (219, 219, 219)
PROGRESS_BLOCK_ROWS = [
    (141, 192, 70), (117, 198, 50), (97, 204, 33), (83, 198, 19), (75, 188, 12), (73, 182, 10),
    (88, 200, 25), (104, 202, 39), (127, 196, 56), (151, 190, 78), (171, 188, 104),
]
WHITE = (255, 255, 255)


def is_block_column(x):
    # Blocks 6 wide with 2-wide white gaps: columns 1-6, 9-14, ...
    return 1 <= x % 8 <= 6


def progress_rows():
    rows = [[PROGRESS_TOP] * PROGRESS_WIDTH]
    for colour in PROGRESS_BLOCK_ROWS:
        rows.append([colour if is_block_column(x) else WHITE for x in range(PROGRESS_WIDTH)])
    rows.append([PROGRESS_TOP] + [WHITE] * (PROGRESS_WIDTH - 1))
    return rows


def shade_at(t):
    """The block colour at t rows down the 11 shaded rows, between their colours."""
    t = min(max(t, 0.0), len(PROGRESS_BLOCK_ROWS) - 1.0)
    i = min(int(t), len(PROGRESS_BLOCK_ROWS) - 2)
    f = t - i
    a, b = PROGRESS_BLOCK_ROWS[i], PROGRESS_BLOCK_ROWS[i + 1]
    return tuple(round(a[k] + (b[k] - a[k]) * f) for k in range(3))


def progress_rows_2x():
    """Twice the size: the same blocks, the shading in 22 rows of its own."""
    width = PROGRESS_WIDTH * 2
    rows = [[PROGRESS_TOP] * width for _ in range(2)]
    for r in range(2 * len(PROGRESS_BLOCK_ROWS)):
        colour = shade_at((r + 0.5) / 2 - 0.5)
        rows.append([colour if is_block_column(x // 2) else WHITE for x in range(width)])
    for _ in range(2):
        rows.append([PROGRESS_TOP] * 2 + [WHITE] * (width - 2))
    return rows


# --- pictures 201 and 202: the folders ------------------------------------

FOLDER_PALETTE = {
    '.': (192, 192, 192),   # key colour, replaced by the button face when drawn
    'o': (102, 51, 0),      # dark brown outline
    'Y': (255, 240, 160),   # lit edge
    'y': (255, 214, 80),    # folder yellow
    's': (214, 160, 32),    # shade
}

FOLDER_CLOSED = [
    '...................',
    '...................',
    '...................',
    '..ooooo............',
    '.oYYYYYo...........',
    '.oYyyyyyoooooooooo.',
    '.oYYYYYYYYYYYYYYYo.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.oYyyyyyyyyyyyyyso.',
    '.ossssssssssssssso.',
    '.ooooooooooooooooo.',
    '...................',
    '...................',
]

FOLDER_OPEN = [
    '...................',
    '...................',
    '...................',
    '..ooooo............',
    '.osssssoo..........',
    '.osssssssoooooooo..',
    '.osssssssssssssso..',
    '.os.ooooooooooooooo',
    '.os.oYYYYYYYYYYYYo.',
    '.osoYyyyyyyyyyyyo..',
    '.osoYyyyyyyyyyyyo..',
    '.ooYyyyyyyyyyyyo...',
    '.ooYyyyyyyyyyyyo...',
    '.oYyyyyyyyyyyyo....',
    '.oYsssssssssssso...',
    '.ooooooooooooooo...',
    '...................',
    '...................',
]

def art_at_2x(art):
    """The folder at twice the size: outlines one pixel thin instead of two.

    Of each outline cell's four pixels, those that face the inside take the
    inside's colour; those that face the background, and on a line between two
    insides the upper and left ones, stay outline."""
    height, width = len(art), len(art[0])

    def cell(x, y):
        return art[y][x] if 0 <= x < width and 0 <= y < height else '.'

    def inside(ch):
        return ch not in '.o'

    rows = []
    for y2 in range(height * 2):
        row = ''
        for x2 in range(width * 2):
            x, y = x2 // 2, y2 // 2
            ch = cell(x, y)
            sx = 1 if x2 % 2 else -1          # the side this pixel lies on
            sy = 1 if y2 % 2 else -1
            if ch == 'o' and '.' not in (cell(x + sx, y), cell(x, y + sy)):
                for near, far, keep_side in ((cell(x, y + sy), cell(x, y - sy), sy < 0),
                                             (cell(x + sx, y), cell(x - sx, y), sx < 0)):
                    if inside(near) and (far == '.' or (inside(far) and not keep_side)):
                        ch = near
                        break
            row += ch
        rows.append(row)
    return rows


# --- cursor 136: the pointing hand ---------------------------------------------

HAND_PALETTE = {
    '.': (0, 0, 0, 0),
    'X': (0, 0, 0, 255),
    '_': (255, 255, 255, 255),
}

# The tip of the index finger is at x 12, y 2: the hot spot.
HAND = [
    '................................',
    '................................',
    '............XX..................',
    '...........X__X.................',
    '...........X__X.................',
    '...........X__X.................',
    '...........X__X.................',
    '...........X__XXX...............',
    '...........X__X__XXX............',
    '...........X__X__X__XXX.........',
    '...........X__X__X__X__X........',
    '........XX.X__X__X__X__X........',
    '........X_XX__X__X__X__X........',
    '........X__X___________X........',
    '.........X_X___________X........',
    '.........X_____________X........',
    '..........X____________X........',
    '..........X___________X.........',
    '...........X__________X.........',
    '...........X_________X..........',
    '............X________X..........',
    '............X________X..........',
    '............XXXXXXXXXX..........',
    '................................',
    '................................',
    '................................',
    '................................',
    '................................',
    '................................',
    '................................',
    '................................',
    '................................',
]

# --- icon 128: a padlock on a sheet ----------------------------------------------


def icon_pixel(u, v):
    """Colour at (u, v) in the unit square, or None for transparent."""
    # Shackle: a ring, upper half only, above the body.
    cx, cy = 0.5, 0.44
    r = ((u - cx) ** 2 + (v - cy) ** 2) ** 0.5
    body = 0.18 <= u <= 0.82 and 0.44 <= v <= 0.90
    if body:
        keyhole = ((u - 0.5) ** 2 + (v - 0.60) ** 2) ** 0.5 < 0.06 or \
                  (abs(u - 0.5) < 0.025 and 0.60 <= v <= 0.76)
        if keyhole:
            return (60, 40, 10, 255)
        edge = u < 0.21 or u > 0.79 or v < 0.47 or v > 0.87
        return (150, 100, 10, 255) if edge else (236, 184, 46, 255)
    if v < cy and 0.19 <= r <= 0.28:
        return (96, 104, 112, 255)
    if v >= cy - 0.001 and v < 0.46 and (0.22 <= u <= 0.31 or 0.69 <= u <= 0.78):
        return (96, 104, 112, 255)
    return None


def icon_rows(size, samples=4):
    return picture_rows(icon_pixel, size, samples)


def picture_rows(pixel, size, samples):
    """Rows of RGBA of pixel(u, v) at size x size, each pixel the mean of samples x samples points."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    px = pixel((x + (sx + 0.5) / samples) / size,
                                    (y + (sy + 0.5) / samples) / size)
                    if px:
                        for i in range(3):
                            acc[i] += px[i]
                        acc[3] += 1
            n = samples * samples
            if acc[3]:
                row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], 255 * acc[3] // n))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icon_svg():
    """The icon's shapes of icon_pixel, as a scalable picture (unit square to 256)."""
    def rgb(c):
        return '#%02x%02x%02x' % c[:3]
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">\n'
        '  <title>Zelta Crypt</title>\n'
        '  <path d="M 0.265 0.44 A 0.235 0.235 0 0 1 0.735 0.44" fill="none" stroke="%s" stroke-width="0.09"/>\n'
        '  <rect x="0.18" y="0.44" width="0.64" height="0.46" fill="%s"/>\n'
        '  <rect x="0.21" y="0.47" width="0.58" height="0.40" fill="%s"/>\n'
        '  <circle cx="0.5" cy="0.60" r="0.06" fill="%s"/>\n'
        '  <rect x="0.475" y="0.60" width="0.05" height="0.16" fill="%s"/>\n'
        '</svg>\n') % (rgb((96, 104, 112)), rgb((150, 100, 10)), rgb((236, 184, 46)),
                        rgb((60, 40, 10)), rgb((60, 40, 10)))


# --- the icon of an encrypted file: the padlock on a sheet ----------------------

SHEET_LEFT, SHEET_RIGHT, SHEET_TOP, SHEET_BOTTOM, SHEET_FOLD = 0.16, 0.84, 0.04, 0.96, 0.20
SHEET_EDGE = 0.025
# Where the program's padlock (its unit square) sits on the sheet.
LOCK_LEFT, LOCK_TOP, LOCK_SIZE = 0.19, 0.34, 0.62
SHEET_LINES = (0.20, 0.28, 0.36)  # rows of "text" above the padlock


def on_sheet(u, v, inset):
    """Whether (u, v) lies on the sheet shrunk by inset, its top right corner folded away."""
    if not (SHEET_LEFT + inset <= u <= SHEET_RIGHT - inset and SHEET_TOP + inset <= v <= SHEET_BOTTOM - inset):
        return False
    return (u - (SHEET_RIGHT - SHEET_FOLD)) + (SHEET_TOP + SHEET_FOLD - v) <= SHEET_FOLD - inset * 1.414


def mime_pixel(u, v):
    """Colour of the encrypted file's icon at (u, v) in the unit square, or None."""
    lock = icon_pixel((u - LOCK_LEFT) / LOCK_SIZE, (v - LOCK_TOP) / LOCK_SIZE)
    if lock:
        return lock
    if not on_sheet(u, v, 0.0):
        return None
    if not on_sheet(u, v, SHEET_EDGE):
        return (120, 126, 132, 255)
    if u >= SHEET_RIGHT - SHEET_FOLD and v <= SHEET_TOP + SHEET_FOLD and \
            (u - (SHEET_RIGHT - SHEET_FOLD)) <= (v - SHEET_TOP):
        return (214, 218, 222, 255)  # the fold, seen from behind
    if 0.26 <= u <= 0.62 and any(abs(v - row) < 0.018 for row in SHEET_LINES):
        return (168, 174, 180, 255)
    return (250, 250, 250, 255)


def mime_rows(size, samples=4):
    return picture_rows(mime_pixel, size, samples)


def mime_svg():
    """The shapes of mime_pixel, as a scalable picture (unit square to 256)."""
    fold_x, fold_y = SHEET_RIGHT - SHEET_FOLD, SHEET_TOP + SHEET_FOLD
    sheet = 'M %g %g L %g %g L %g %g L %g %g L %g %g Z' % (
        SHEET_LEFT, SHEET_TOP, fold_x, SHEET_TOP, SHEET_RIGHT, fold_y, SHEET_RIGHT, SHEET_BOTTOM,
        SHEET_LEFT, SHEET_BOTTOM)
    fold = 'M %g %g L %g %g L %g %g Z' % (fold_x, SHEET_TOP, fold_x, fold_y, SHEET_RIGHT, fold_y)
    lines = ''.join('  <rect x="0.26" y="%g" width="0.36" height="0.036" fill="#a8aeb4"/>\n' % (row - 0.018)
                    for row in SHEET_LINES)
    lock = ''.join('  ' + line + '\n' for line in icon_svg().splitlines()[3:-1])
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">\n'
        '  <title>Zelta encrypted file</title>\n'
        '  <path d="%s" fill="#fafafa" stroke="#787e84" stroke-width="%g"/>\n'
        '  <path d="%s" fill="#d6dade" stroke="#787e84" stroke-width="%g"/>\n'
        '%s'
        '  <g transform="translate(%g %g) scale(%g)">\n'
        '%s'
        '  </g>\n'
        '</svg>\n') % (sheet, SHEET_EDGE, fold, SHEET_EDGE, lines, LOCK_LEFT, LOCK_TOP, LOCK_SIZE, lock)


def main():
    write_bmp24(os.path.join(HERE, 'progress_200.bmp'), progress_rows())
    write_bmp24(os.path.join(HERE, 'progress_200@2x.bmp'), progress_rows_2x())
    for name, art in (('folder_closed_201', FOLDER_CLOSED), ('folder_open_202', FOLDER_OPEN)):
        assert len(art) == 18 and all(len(line) == 19 for line in art), name
        write_bmp24(os.path.join(HERE, name + '.bmp'), from_art(art, FOLDER_PALETTE))
        write_bmp24(os.path.join(HERE, name + '@2x.bmp'), from_art(art_at_2x(art), FOLDER_PALETTE))
    assert len(HAND) == 32 and all(len(line) == 32 for line in HAND)
    write_png_rgba(os.path.join(HERE, 'hand_136.png'), from_art(HAND, HAND_PALETTE))
    for size in ICON_SIZES:
        write_png_rgba(os.path.join(HERE, 'icon_128_%d.png' % size), icon_rows(size))
    with open(os.path.join(HERE, 'zeltacrypt.svg'), 'w') as f:
        f.write(icon_svg())
    for size in ICON_SIZES:
        write_png_rgba(os.path.join(HERE, 'mime_%d.png' % size), mime_rows(size))
    with open(os.path.join(HERE, 'mime.svg'), 'w') as f:
        f.write(mime_svg())


if __name__ == '__main__':
    main()
