#!/usr/bin/env python3
"""windows_guides.py TEXTS IMAGES: checks the texts and guides the Windows zip ships.

Their examples are cmd.exe commands and are not run here, on Linux; this
says so, and checks what can be checked: that they are written for Windows
(no Linux build paths, no "VAR=value command" lines, no ulimit, no /dev
files, no symbolic links) and that every picture they show is shipped
(packaging puts the pictures from IMAGES beside them).
"""

import os
import re
import sys

LINUX_ONLY = [
    (re.compile(r"build/linux"), "a Linux build path"),
    (re.compile(r"^\s*(\$ )?[A-Z][A-Z0-9_]*=[^\s<,]*[^\s<,.] +\S"), "a VAR=value command line (Windows: set VAR=value)"),
    (re.compile(r"\bulimit\b"), "ulimit"),
    (re.compile(r"/dev/"), "a /dev file"),
    (re.compile(r"\bln -s\b"), "ln -s"),
    (re.compile(r"\$\?"), "$? (Windows: %ERRORLEVEL%)"),
    (re.compile(r"\.so\b"), "a Linux library name"),
]
IMAGE = re.compile(r"!\[[^\]]*\]\(([^)]+)\)")


def main():
    guides, images = sys.argv[1], sys.argv[2]
    problems = []
    pages = sorted(os.path.relpath(os.path.join(folder, name), guides)
                   for folder, _, names in os.walk(guides) for name in names
                   if name.endswith((".md.in", ".txt.in")))
    for name in pages:
        with open(os.path.join(guides, name), encoding="utf-8") as page:
            for number, line in enumerate(page, 1):
                for pattern, what in LINUX_ONLY:
                    if pattern.search(line):
                        problems.append(f"{name}:{number}: {what}: {line.rstrip()}")
                for image in IMAGE.findall(line):
                    if "/" in image or not os.path.isfile(os.path.join(images, image)):  # docs/ in the zip
                        problems.append(f"{name}:{number}: shows {image}, which the zip's docs folder lacks")
    for problem in problems:
        print(problem)
    print(f"Windows guides {', '.join(pages)}: examples not run (cmd.exe commands, Windows only); "
          f"{len(problems)} problems in their text and pictures")
    return 1 if problems or not pages else 0


if __name__ == "__main__":
    sys.exit(main())
