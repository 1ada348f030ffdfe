#!/usr/bin/env python3
"""Generate minimo's pictures (icons, cursor, backdrop) with the standard library only.

Run:  python3 assets/make_pictures.py
Writes window.ico, cursor.cur, next.ico, next_disabled.ico, next_pressed.ico,
exit.ico, small.ico and backdrop.bmp beside this script.  Output is deterministic.
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Standard 16-colour VGA palette (index -> RGB).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
       (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
       (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
       (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
(BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
 GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE) = range(16)
T = None  # transparent pixel


# ---------------------------------------------------------------- file writers
def _rows_bottom_up(pixels, bpp):
    """Pack rows of palette indices (top-down) into bottom-up rows padded to 32 bits."""
    out = bytearray()
    for row in reversed(pixels):
        bits = 0
        nbits = 0
        packed = bytearray()
        for v in row:
            bits = (bits << bpp) | v
            nbits += bpp
            if nbits == 8:
                packed.append(bits)
                bits = nbits = 0
        if nbits:
            packed.append(bits << (8 - nbits))
        packed += b"\0" * (-len(packed) % 4)
        out += packed
    return bytes(out)


def dib_image(canvas, bpp, palette):
    """BITMAPINFOHEADER (height doubled) + palette + XOR bitmap + AND mask."""
    h, w = len(canvas), len(canvas[0])
    xor = _rows_bottom_up([[0 if c is T else c for c in row] for row in canvas], bpp)
    mask = _rows_bottom_up([[1 if c is T else 0 for c in row] for row in canvas], 1)
    head = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0,
                       len(xor) + len(mask), 0, 0, 0, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return head + pal + xor + mask


def write_icon_file(name, canvases, bpp=4, palette=VGA, hotspot=None):
    """ICO (type 1) or, when hotspot=(x, y) is given, CUR (type 2)."""
    images = [dib_image(c, bpp, palette) for c in canvases]
    data = struct.pack("<HHH", 0, 2 if hotspot else 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        w, h = len(c[0]), len(c)
        f1, f2 = hotspot if hotspot else (1, bpp)  # planes/bitcount or hot spot x/y
        data += struct.pack("<BBBBHHII", w % 256, h % 256, len(palette) % 256, 0,
                            f1, f2, len(img), offset)
        offset += len(img)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data + b"".join(images))


def write_bmp24(name, w, h, rows):
    """rows: top-down list of bytearrays holding B,G,R triplets."""
    stride = (w * 3 + 3) & ~3
    pad = b"\0" * (stride - w * 3)
    body = b"".join(bytes(r) + pad for r in reversed(rows))
    head = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + info + body)


# ------------------------------------------------- shape primitives (icons)
# Shapes are "inside" tests in a 32x32 design space; they are sampled at the
# pixel centres of a canvas of any size, so one drawing gives 32x32 and 16x16.
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def line(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def polygon(pts):
    def inside(x, y):
        res = False
        for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                res = not res
        return res
    return inside


def new_canvas(size):
    return [[T] * size for _ in range(size)]


def paint(cv, shape, fill, outline=None, dx=0.0, dy=0.0):
    """Fill a shape; with outline, its 1-pixel border (4-neighbourhood) gets that colour."""
    n = len(cv)
    k = 32.0 / n
    m = [[shape((x + 0.5) * k - dx, (y + 0.5) * k - dy) for x in range(n)] for y in range(n)]
    for y in range(n):
        for x in range(n):
            if not m[y][x]:
                continue
            edge = any(not (0 <= x + i < n and 0 <= y + j < n and m[y + j][x + i])
                       for i, j in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            cv[y][x] = outline if (edge and outline is not None) else fill


def recolour(cv, mapping):
    return [[mapping.get(c, c) for c in row] for row in cv]


# ------------------------------------------------------------------- icons
def draw_window(size):
    """LCM shown with blocks: 3 red blocks of 2 units end where 2 blue blocks of 3 end."""
    cv = new_canvas(size)
    paint(cv, circle(16, 16, 15.6), YELLOW, BLACK)
    for i in range(3):                           # red row: 3 blocks of width 2 units
        paint(cv, rect(4 + 8 * i, 7, 12 + 8 * i, 15), RED, BLACK)
    for i in range(2):                           # blue row: 2 blocks of width 3 units
        paint(cv, rect(4 + 12 * i, 16, 16 + 12 * i, 24), BLUE, BLACK)
    paint(cv, rect(4, 25, 28, 28), LIME, BLACK)    # the common length: 3 x 2 = 2 x 3 = 6
    return cv


def draw_cursor():
    """Slanted pencil, graphite tip exactly at pixel (5,0). 0=black 1=white, T=transparent."""
    cv = new_canvas(32)
    tip = (5.5, 0.5)
    ang = math.atan2(29.0, 17.0)                 # axis towards the lower right
    ux, uy = math.cos(ang), math.sin(ang)
    px, py = -uy, ux                             # perpendicular

    def at(d, s):                                # point d along the axis, s across
        return (tip[0] + ux * d + px * s, tip[1] + uy * d + py * s)
    body = polygon([at(0, 0), at(9, 4.2), at(31, 4.2), at(33.5, 2.5),
                    at(33.5, -2.5), at(31, -4.2), at(9, -4.2)])
    paint(cv, body, 1, 0)
    paint(cv, polygon([at(-1, 0), at(4, 2.2), at(4, -2.2)]), 0)  # graphite point
    paint(cv, line(*at(9, -4), *at(9, 4), 1.2), 0)               # end of the sharpened wood
    paint(cv, line(*at(27, -4), *at(27, 4), 1.2), 0)             # eraser band
    paint(cv, line(*at(12, 0), *at(25, 0), 1.0), 0)              # stripe along the body
    cv[0][5] = 0                                                  # the hot spot is the tip
    return cv


ARROW = [(2, 11), (16, 11), (16, 3), (30, 16), (16, 29), (16, 21), (2, 21)]


def paint_border_only(cv, shape, colour):
    """Stroke only the 1-pixel border of a shape, leaving its inside as it is."""
    mark = new_canvas(len(cv))
    paint(mark, shape, 0, 1)
    for y, row in enumerate(mark):
        for x, v in enumerate(row):
            if v == 1:
                cv[y][x] = colour


def draw_next(size, pressed=False):
    """Big green arrow pointing right; pressed: no shadow, shifted down-right, darker."""
    cv = new_canvas(size)
    d = 1.0 if pressed else 0.0
    arrow = polygon(ARROW)
    if not pressed:
        paint(cv, polygon([(x + 1.5, y + 1.5) for x, y in ARROW]), GREY)  # drop shadow
    paint(cv, arrow, LIME, None, d, d)
    paint(cv, lambda x, y: arrow(x, y) and y > 17.5, GREEN, None, d, d)
    paint(cv, rect(4, 13, 15, 14.6), WHITE, None, d, d)                # glint
    paint_border_only(cv, lambda x, y: arrow(x - d, y - d), BLACK)
    if pressed:
        cv = recolour(cv, {LIME: GREEN, GREEN: TEAL, WHITE: SILVER})
    return cv


def grey_out(cv):
    return recolour(cv, {LIME: SILVER, GREEN: SILVER, BLACK: GREY, GREY: T})


def draw_exit(size):
    """Red octagonal stop sign with a white X."""
    cv = new_canvas(size)
    a, b = 9.0, 14.6
    octo = polygon([(16 - a, 16 - b), (16 + a, 16 - b), (16 + b, 16 - a), (16 + b, 16 + a),
                    (16 + a, 16 + b), (16 - a, 16 + b), (16 - b, 16 + a), (16 - b, 16 - a)])
    paint(cv, octo, RED, BLACK)
    paint(cv, lambda x, y: octo(x, y) and y > 21, MAROON)
    paint_border_only(cv, octo, BLACK)
    paint(cv, line(10, 10, 22, 22, 4.6), WHITE)
    paint(cv, line(22, 10, 10, 22, 4.6), WHITE)
    return cv


def draw_small(size):
    """Hourglass: wooden caps, glass bulbs, yellow sand falling."""
    cv = new_canvas(size)
    glass = polygon([(8, 5), (24, 5), (24, 8), (17.5, 16), (24, 24), (24, 27),
                     (8, 27), (8, 24), (14.5, 16), (8, 8)])
    paint(cv, glass, AQUA, BLACK)
    paint(cv, lambda x, y: glass(x, y) and 10 < y < 15.5, YELLOW)        # sand still on top
    paint(cv, lambda x, y: glass(x, y) and y > 21 and abs(x - 16) < (y - 19) * 1.6, YELLOW)
    paint(cv, rect(15.2, 15, 16.8, 24), YELLOW)                           # falling stream
    paint_border_only(cv, glass, BLACK)
    paint(cv, lambda x, y: glass(x, y) and 9 < x < 11 and y < 10, WHITE)  # glint
    thin = BLACK if size >= 32 else None           # 1-pixel parts get no outline at 16x16
    for y0 in (1, 27):                                                    # caps
        paint(cv, rect(4, y0, 28, y0 + 4), OLIVE, thin)
    paint(cv, rect(5, 1, 7, 31), MAROON, thin)                            # posts
    paint(cv, rect(25, 1, 27, 31), MAROON, thin)
    if thin is not None:
        for y0 in (1, 27):
            paint_border_only(cv, rect(4, y0, 28, y0 + 4), BLACK)
    return cv


# ---------------------------------------------------------------- backdrop
W, H = 1037, 778
SX, SY = W / 767.0, H / 552.0          # screen px -> bitmap px (backdrop is stretched)

FONT = {  # 3x5 pixel glyphs for the faint maths pattern
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001010010010", "8": "111101111101111",
    "9": "111101111001111", "+": "000010111010000", "-": "000000111000000",
    "x": "000101010101000", "=": "000111000111000", ":": "000010000010000",
}


def make_backdrop():
    top, bottom = (22, 18, 70), (8, 62, 78)           # indigo -> dark teal
    img = []
    for y in range(H):
        t = y / (H - 1)
        base = [a + (b - a) * t for a, b in zip(top, bottom)]
        row = bytearray(W * 3)
        for x in range(W):
            v = 1.0 - 0.18 * ((x - W / 2) / (W / 2)) ** 2   # gentle side vignette
            row[3 * x:3 * x + 3] = bytes((int(base[2] * v), int(base[1] * v), int(base[0] * v)))
        img.append(row)

    def blend(x, y, rgb, a):
        if 0 <= x < W and 0 <= y < H and a > 0:
            p = img[y]
            for i, c in enumerate((rgb[2], rgb[1], rgb[0])):
                p[3 * x + i] = int(p[3 * x + i] * (1 - a) + c * a + 0.5)

    rnd = random.Random(1234)
    # soft circles (bubbles) with a faint brighter rim
    for _ in range(16):
        cx, cy, r = rnd.randrange(W), rnd.randrange(H), rnd.randrange(40, 150)
        col = rnd.choice([(90, 120, 220), (80, 200, 200), (170, 110, 220)])
        for y in range(max(0, cy - r - 2), min(H, cy + r + 3)):
            for x in range(max(0, cx - r - 2), min(W, cx + r + 3)):
                d = math.hypot(x - cx, y - cy) / r
                if d <= 1.0:
                    blend(x, y, col, 0.035 + 0.05 * d ** 6)
    # faint grid of digits and maths signs
    glyphs = list(FONT)
    for gy in range(30, H, 78):
        for gx in range(20 + (gy // 78 % 2) * 45, W, 90):
            g = FONT[rnd.choice(glyphs)]
            s = 4
            ox, oy = gx + rnd.randrange(-12, 13), gy + rnd.randrange(-10, 11)
            for i, bit in enumerate(g):
                if bit == "1":
                    for yy in range(s):
                        for xx in range(s):
                            blend(ox + i % 3 * s + xx, oy + i // 3 * s + yy, (150, 170, 230), 0.09)
    # twinkling stars: a dot with short faint rays
    for _ in range(170):
        x, y = rnd.randrange(W), rnd.randrange(H)
        a = rnd.uniform(0.15, 0.4)
        blend(x, y, (255, 255, 220), a)
        for k in (1, 2):
            for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)):
                blend(x + dx, y + dy, (255, 255, 220), a / (2.5 * k))

    # light rounded panels where dark green (#008000) and blue (#0000FF) text sit
    def panel(sx0, sy0, sx1, sy1, rad=14, border=3):
        x0, y0, x1, y1 = sx0 * SX, sy0 * SY, sx1 * SX, sy1 * SY
        r = rad * SX
        for y in range(int(y0) - 8, int(y1) + 10):
            for x in range(int(x0) - 8, int(x1) + 10):
                qx = max(x0 + r - (x + 0.5), 0, (x + 0.5) - (x1 - r))
                qy = max(y0 + r - (y + 0.5), 0, (y + 0.5) - (y1 - r))
                dist = math.hypot(qx, qy) - r           # signed distance to the edge
                shadow = math.hypot(max(x0 + r - (x - 4.5), 0, (x - 4.5) - (x1 - r)),
                                    max(y0 + r - (y - 5.5), 0, (y - 5.5) - (y1 - r))) - r
                if dist > 0:
                    blend(x, y, (0, 0, 20), 0.35 * max(0.0, min(1.0, 1 - shadow / 6)))
                cov = max(0.0, min(1.0, 0.5 - dist))
                col = (150, 165, 205) if dist > -border * SX else (196, 208, 232)
                blend(x, y, col, cov)
    panel(20, 356, 148, 452)      # lower left: #008000 text at x 32-130, y 368-440
    panel(148, 490, 330, 542)     # bottom strip: #0000FF text at x 160-230, y 500-530
    return img


def main():
    write_icon_file("window.ico", [draw_window(32)])
    write_icon_file("cursor.cur", [draw_cursor()], bpp=1,
                    palette=[(0, 0, 0), (255, 255, 255)], hotspot=(5, 0))
    sizes = (32, 16)
    write_icon_file("next.ico", [draw_next(s) for s in sizes])
    write_icon_file("next_disabled.ico", [grey_out(draw_next(s)) for s in sizes])
    write_icon_file("next_pressed.ico", [draw_next(s, pressed=True) for s in sizes])
    write_icon_file("exit.ico", [draw_exit(s) for s in sizes])
    write_icon_file("small.ico", [draw_small(s) for s in sizes])
    write_bmp24("backdrop.bmp", W, H, make_backdrop())


if __name__ == "__main__":
    main()
