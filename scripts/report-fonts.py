#!/usr/bin/python3
"""Makes the C++ source of what the report's PDF carries, at build time.

Liberation Sans regular and bold (Debian's fonts-liberation2), each subset
with pyftsubset (Debian's fonttools) to the characters the report can print,
and the sRGB ICC profile of Debian's icc-profiles-free, as byte arrays; and
the characters both subset faces have, as ranges of code points.

The characters: Latin-1, Latin Extended-A, Greek, every printable character
of code page 437 and windows-1252 (the request's character sets), and the
symbols the page's labels and values use.

Usage: report-fonts.py PYFTSUBSET REGULAR.ttf BOLD.ttf SRGB.icc WORK_DIR OUTPUT.cpp
"""
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

# Symbols beyond the blocks and the code pages above.
SYMBOLS = [
    0x2013, 0x2014,  # en and em dash
    0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,  # quotation marks
    0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A,
    0x20AC,  # euro sign
    0x2122,  # trade mark
    0x2126,  # ohm sign
    0x2212,  # minus sign
    0x2248, 0x2260, 0x2264, 0x2265,  # almost equal, not equal, less and greater or equal
]


def wanted_characters():
    """The code points the subsets are made of."""
    wanted = set(range(0x20, 0x7F))
    wanted.update(range(0xA0, 0x100))
    wanted.update(range(0x100, 0x180))
    wanted.update(range(0x370, 0x400))
    for code_page in ("cp437", "cp1252"):
        for byte in range(0x20, 0x100):
            try:
                character = bytes([byte]).decode(code_page)
            except UnicodeDecodeError:
                continue
            if character.isprintable() or character == " ":
                wanted.add(ord(character))
    wanted.update(SYMBOLS)
    return wanted


def subset(pyftsubset, font, characters, output):
    """`font` subset to `characters` into `output`: without layout features,
    glyph names and hinting (the page is printed and viewed scaled, and the
    embedded subsets are less than half the size); the name records of the
    family, the copyright and the licence are kept."""
    subprocess.run(
        [
            pyftsubset,
            font,
            "--unicodes=" + ",".join("U+%04X" % c for c in sorted(characters)),
            "--layout-features=",
            "--no-hinting",
            "--no-glyph-names",
            "--name-IDs=0,1,2,3,4,5,6,13,14",
            "--name-languages=*",
            "--drop-tables+=FFTM",
            "--output-file=" + output,
        ],
        check=True,
    )


def ranges_of(code_points):
    """Sorted code points as (first, last) runs."""
    runs = []
    for code in sorted(code_points):
        if runs and runs[-1][1] + 1 == code:
            runs[-1][1] = code
        else:
            runs.append([code, code])
    return runs


def byte_array(name, data):
    lines = []
    for start in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    return "const unsigned char %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main(argv):
    if len(argv) != 7:
        sys.stderr.write(__doc__)
        return 2
    pyftsubset, regular, bold, profile, work, output = argv[1:]
    os.makedirs(work, exist_ok=True)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    characters = wanted_characters()
    faces = []
    for font, name in ((regular, "regular"), (bold, "bold")):
        path = os.path.join(work, "LiberationSans-%s.subset.ttf" % name)
        subset(pyftsubset, font, characters, path)
        faces.append(path)
    # The characters both faces can show.
    printable = set(characters)
    for path in faces:
        printable &= set(TTFont(path).getBestCmap())

    parts = [
        "// Made at build time by scripts/report-fonts.py from Debian's\n"
        "// fonts-liberation2 (SIL Open Font License 1.1) and icc-profiles-free\n"
        "// (zlib licence). Not to be edited.\n",
        '#include "report/pdf_resources.h"\n\nnamespace {\n\n',
    ]
    arrays = (("kRegular", faces[0]), ("kBold", faces[1]), ("kProfile", profile))
    for name, path in arrays:
        with open(path, "rb") as data:
            parts.append(byte_array(name, data.read()))
        parts.append("\n")
    parts.append("const CodeRange kRanges[] = {\n")
    for first, last in ranges_of(printable):
        parts.append("    {0x%04X, 0x%04X},\n" % (first, last))
    parts.append("};\n\n}  // namespace\n\n")
    parts.append(
        "const BuiltInBytes kReportFontRegular = {kRegular, sizeof(kRegular)};\n"
        "const BuiltInBytes kReportFontBold = {kBold, sizeof(kBold)};\n"
        "const BuiltInBytes kSrgbProfile = {kProfile, sizeof(kProfile)};\n"
        "const CodeRange* const kReportFontRanges = kRanges;\n"
        "const size_t kReportFontRangeCount = sizeof(kRanges) / sizeof(kRanges[0]);\n"
    )
    # Written whole under another name first, so that a build stopped
    # midway leaves no half source behind.
    partial = output + ".part"
    with open(partial, "w", encoding="ascii") as source:
        source.write("".join(parts))
    os.replace(partial, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
