#!/usr/bin/env python3
"""Draws Zentrova's icon and logos into this folder.

  Zentrova.ico     icon 128: one 48 x 48 image, 32 bits per pixel with alpha
  logo.bmp         bitmap 130: the main dialog's logo, 160 x 24, 24 bits
  about-logo.bmp   bitmap 133: the About box's logo, 86 x 41, 24 bits

ImageMagick's `convert` draws every picture at eight times its size (vector
shapes and DejaVu Sans text) and shrinks it with an area-average filter, which
gives clean anti-aliased edges; this script then packs the raw pixels into the
icon and bitmap formats itself, so the files hold exactly one plain
BITMAPINFOHEADER image each. The output is the same on every run.

Needs: python3, imagemagick, fonts-dejavu-core. The generated files are kept
in the repository, so building does not need this script.
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 8  # drawing resolution per output pixel
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The bitmaps have no transparency: each logo is a white card with a thin
# border, so it looks the same on any dialog face colour (Windows paints
# dialogs #F0F0F0, Wine #F5F5F5); only the card's rounded corners take the
# face colour.
FACE = "#F0F0F0"
CARD = "#FFFFFF"
CARD_EDGE = "#B9C4D3"

NAVY_TOP = "#3B6597"
NAVY_BOTTOM = "#1B2F4D"
NAVY_EDGE = "#12223A"
PANEL = "#101B2C"
SOCKET_FRAME = "#C9D3E0"
SOCKET_HOLE = "#060B12"
LED = "#3BE37A"
LED_GLOW = "#3BE37A55"
BOLT_FILL = "#FFC531"
BOLT_EDGE = "#B8860B"
WORD = "#1B2F4D"
POE_GREEN = "#17A34A"


def run_convert(args, width, height):
    """Runs convert with the given arguments and returns width x height RGBA bytes."""
    cmd = ["convert"] + args + ["-depth", "8", "RGBA:-"]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    if len(out) != width * height * 4:
        sys.exit("convert gave %d bytes for a %dx%d picture" % (len(out), width, height))
    return out


def mvg_switch_mark(ox, oy, size):
    """MVG of the switch mark in a size x size square at (ox, oy), in output pixels.

    The mark is designed on a 48-unit grid: a rounded navy box with a dark
    front panel, four port sockets with green link LEDs above them, and a
    yellow lightning badge on the upper right for Power over Ethernet.
    """
    k = size / 48.0

    def p(x, y):
        return "%.3f,%.3f" % (ox + x * k, oy + y * k)

    def r(v):
        return "%.3f" % (v * k)

    m = []
    m.append("push defs")
    m.append("push gradient body linear %s %s" % (p(0, 13), p(0, 41)))
    m.append("stop-color '%s' 0" % NAVY_TOP)
    m.append("stop-color '%s' 1" % NAVY_BOTTOM)
    m.append("pop gradient")
    m.append("pop defs")
    # soft shadow under the box
    m.append("fill '#00000030' stroke none")
    m.append("roundrectangle %s %s %s,%s" % (p(2.5, 15), p(46.5, 43.5), r(5.5), r(5.5)))
    # box
    # (a gradient fill stays on until its graphic context ends)
    m.append("push graphic-context")
    m.append("fill 'url(#body)' stroke '%s' stroke-width %s" % (NAVY_EDGE, r(1.0)))
    m.append("roundrectangle %s %s %s,%s" % (p(2.5, 13.5), p(45.5, 41), r(5), r(5)))
    m.append("pop graphic-context")
    # highlight along the top edge
    m.append("fill none stroke '#FFFFFF40' stroke-width %s" % r(1.0))
    m.append("line %s %s" % (p(7, 15), p(29, 15)))
    # front panel
    m.append("fill '%s' stroke none" % PANEL)
    m.append("roundrectangle %s %s %s,%s" % (p(5, 24), p(43, 38.5), r(2), r(2)))
    # four sockets, each with its link LED above
    for i in range(4):
        x = 7 + i * 9
        m.append("fill '%s' stroke none" % SOCKET_FRAME)
        m.append("roundrectangle %s %s %s,%s" % (p(x, 26.5), p(x + 7, 35.5), r(1), r(1)))
        m.append("fill '%s'" % SOCKET_HOLE)
        m.append("rectangle %s %s" % (p(x + 1.2, 28), p(x + 5.8, 33)))
        m.append("rectangle %s %s" % (p(x + 2.5, 33), p(x + 4.5, 34.3)))
        m.append("fill '%s'" % LED_GLOW)
        m.append("circle %s %s" % (p(x + 3.5, 20.5), p(x + 3.5 + 2.6, 20.5)))
        m.append("fill '%s'" % LED)
        m.append("circle %s %s" % (p(x + 3.5, 20.5), p(x + 3.5 + 1.5, 20.5)))
    # PoE badge: yellow disc with a navy lightning bolt
    m.append("fill '%s' stroke '%s' stroke-width %s" % (BOLT_FILL, NAVY_EDGE, r(1.2)))
    m.append("circle %s %s" % (p(38, 10), p(38 + 8.6, 10)))
    m.append("fill '%s' stroke none" % NAVY_BOTTOM)
    bolt = [(39.8, 3.6), (33.6, 11.2), (37.4, 11.2), (35.6, 16.8),
            (42.4, 8.6), (38.6, 8.6), (40.8, 3.6)]
    m.append("polygon " + " ".join(p(x, y) for x, y in bolt))
    return m


def draw(width, height, background, mvg, texts=()):
    """Draws MVG commands (in output pixels) and texts at SCALE times the size,
    shrinks the result to width x height and returns its RGBA bytes.

    Each text is (x, baseline y, point size in pixels, colour, string)."""
    big_w, big_h = width * SCALE, height * SCALE
    args = ["-size", "%dx%d" % (big_w, big_h), "xc:%s" % background]
    if mvg:
        body = ["scale %d,%d" % (SCALE, SCALE)] + mvg
        args += ["-draw", "\n".join(body)]
    for x, y, px, colour, text in texts:
        args += ["-font", FONT_BOLD, "-pointsize", "%.2f" % (px * SCALE),
                 "-fill", colour, "-stroke", "none",
                 "-annotate", "%+d%+d" % (round(x * SCALE), round(y * SCALE)), text]
    args += ["-filter", "Box", "-resize", "%dx%d!" % (width, height)]
    return run_convert(args, width, height)


def ink_box(px, text):
    """Ink of text in the bold font at px pixels, relative to its pen origin
    on the baseline: (left, top, width, height) in output pixels."""
    ox, oy = 50 * SCALE, 50 * SCALE
    out = subprocess.run(
        ["convert", "-size", "%dx%d" % (ox * 2 + len(text) * px * SCALE, oy * 2),
         "xc:none", "-font", FONT_BOLD, "-pointsize", "%.2f" % (px * SCALE),
         "-fill", "black", "-annotate", "+%d+%d" % (ox, oy), text,
         "-format", "%@", "info:"],
        check=True, stdout=subprocess.PIPE).stdout.decode()
    size, x, y = out.replace("+", " ").split()
    w, h = (int(v) for v in size.split("x"))
    return ((int(x) - ox) / SCALE, (int(y) - oy) / SCALE, w / SCALE, h / SCALE)


class Text:
    """A text placed by its ink box: left edge x and vertical centre cy."""

    def __init__(self, px, colour, text):
        self.px, self.colour, self.text = px, colour, text
        self.left, self.top, self.width, self.height = ink_box(px, text)

    def at(self, x, cy):
        return (x - self.left, cy - self.top - self.height / 2.0, self.px,
                self.colour, self.text)


def write_ico(path, width, height, rgba):
    """One 32-bit image with alpha; the AND mask marks the fully clear pixels
    for renderers that ignore alpha."""
    xor = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        for x in range(width):
            i = (y * width + x) * 4
            r, g, b, a = rgba[i:i + 4]
            xor += bytes((b, g, r, a)) if a else b"\0\0\0\0"
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(width):
            if rgba[(y * width + x) * 4 + 3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                        len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


def write_bmp(path, width, height, rgba):
    """24-bit bottom-up bitmap; the pictures are opaque, alpha is dropped."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            i = (y * width + x) * 4
            r, g, b = rgba[i:i + 3]
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    filehdr = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0,
                          14 + len(info))
    with open(path, "wb") as f:
        f.write(filehdr + info + pixels)


def pill(x0, y0, x1, y1, colour):
    radius = (y1 - y0) / 2.0
    return ["fill '%s' stroke none" % colour,
            "roundrectangle %.3f,%.3f %.3f,%.3f %.3f,%.3f" % (x0, y0, x1, y1, radius, radius)]


def make_icon():
    return draw(48, 48, "none", mvg_switch_mark(0, 0, 48))


def card(width, height):
    """MVG of the white card that fills a logo."""
    return ["fill '%s' stroke '%s' stroke-width 1" % (CARD, CARD_EDGE),
            "roundrectangle 0.5,0.5 %.1f,%.1f 3,3" % (width - 0.5, height - 0.5)]


def make_logo():
    """160 x 24: the mark, the word Zentrova and a green PoE HUB tag, centred."""
    w, h = 160, 24
    word = Text(15.0, WORD, "Zentrova")
    tag = Text(7.5, "#FFFFFF", "PoE HUB")
    mark_size, tag_pad = 22, 4
    content = mark_size + 3 + word.width + 5 + tag.width + 2 * tag_pad
    if content > w - 6:
        sys.exit("logo.bmp: the texts do not fit (%.1f)" % content)
    mark_x = round((w - content) / 2.0)
    word_x = mark_x + mark_size + 3
    tag_x0 = word_x + word.width + 5
    tag_x1 = tag_x0 + tag.width + 2 * tag_pad
    mvg = (card(w, h) + mvg_switch_mark(mark_x, 1, mark_size) +
           pill(tag_x0, 6.5, tag_x1, 17.5, POE_GREEN))
    texts = [word.at(word_x, 12.5), tag.at(tag_x0 + tag_pad, 12)]
    return draw(w, h, FACE, mvg, texts)


def make_about_logo():
    """86 x 41: the mark beside Zentrova, over a Velmora PoE HUB line."""
    w, h = 86, 41
    word = Text(11.0, WORD, "Zentrova")
    maker = Text(7.5, WORD, "Velmora")
    tag = Text(7.5, "#FFFFFF", "PoE HUB")
    word_x = 25
    if word_x + word.width > w - 3:
        sys.exit("about-logo.bmp: the word does not fit (%.1f)" % (word_x + word.width))
    line_w = maker.width + 4 + tag.width + 7
    maker_x = (w - line_w) / 2.0
    tag_x0 = maker_x + maker.width + 4
    tag_x1 = tag_x0 + tag.width + 7
    mvg = (card(w, h) + mvg_switch_mark(3, 2, 20) +
           pill(tag_x0, 25.5, tag_x1, 35.5, POE_GREEN))
    texts = [word.at(word_x, 12.5), maker.at(maker_x, 30.5), tag.at(tag_x0 + 3.5, 30.5)]
    return draw(w, h, FACE, mvg, texts)


def main():
    if not os.path.exists(FONT_BOLD):
        sys.exit("missing %s (Debian package fonts-dejavu-core)" % FONT_BOLD)
    write_ico(os.path.join(HERE, "Zentrova.ico"), 48, 48, make_icon())
    write_bmp(os.path.join(HERE, "logo.bmp"), 160, 24, make_logo())
    write_bmp(os.path.join(HERE, "about-logo.bmp"), 86, 41, make_about_logo())


if __name__ == "__main__":
    main()
