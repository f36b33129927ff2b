#!/usr/bin/env python3
"""Runs the examples of a Markdown page and compares their output with the page.

An example is a fenced code block whose first line starts with "$ " (other
blocks are synopses or transcripts of scripts, not run): each such line (with its "\\"-continued lines) is a command, the lines up to the
next command are its expected output, standard output and standard error
together as a terminal shows them; lines starting with "> " right after a
command continue it, as the shell's second prompt shows them. All commands of a page run in order in
one bash, in a scratch folder laid out like a checkout (build/linux is the
build under test, examples/ the source's), so a page sets up what it needs
in its own examples. The build's bin/ folder leads PATH, so that
"powermeter" is the build's, as it is the installed one after an install.

In expected output:
  a line "..."            stands for any number of lines, none included;
  a line ending " (re)"   is a regular expression the whole line matches;
  a line ending " (glob)" matches with * for any text and ? for one character.

--update writes the real output of every command that differs into the page
(review it with git diff: patterns and "..." of those commands are replaced).
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
from functools import lru_cache

FENCE = re.compile(r"^(`{3,})")
MARK = "@@doc-example-end-7c1f@@"


class Command:
    def __init__(self, line, text, indent):
        self.line = line  # 1-based line of the "$ " in the page
        self.indent = indent  # the code block's indentation in the page
        self.text = text  # the command, continuation lines included
        self.expected = []  # (page line number, text)


def count_blocks(lines):
    """How many fenced code blocks the page has, and how many of them hold examples."""
    blocks = examples = 0
    in_block = False
    fence = ""
    for number, line in enumerate(lines):
        match = FENCE.match(line.lstrip(" "))
        if match and (not in_block or line.strip() == fence):
            if not in_block:
                blocks += 1
                following = lines[number + 1].lstrip(" ") if number + 1 < len(lines) else ""
                examples += following.startswith("$ ")
            in_block = not in_block
            fence = match.group(1)
    return blocks, examples


def read_commands(lines):
    """The commands of the page's code blocks, with their expected output.

    A block may be indented (inside a list item): its fence's indentation
    is taken off each of its lines."""
    commands = []
    in_block = False
    fence = ""
    indent = ""
    first = False
    current = None
    continuing = False
    for number, line in enumerate(lines, 1):
        match = FENCE.match(line.lstrip(" "))
        if match and (not in_block or line.strip() == fence):
            in_block = not in_block
            fence = match.group(1)
            indent = line[: len(line) - len(line.lstrip(" "))]
            first = True
            current = None
            continuing = False
            continue
        if not in_block:
            continue
        if line.startswith(indent):
            line = line[len(indent):]
        if continuing:
            current.text += "\n" + line
            continuing = line.endswith("\\")
            continue
        if line.startswith("> ") and current is not None and not current.expected:
            current.text += "\n" + line[2:]  # the shell's continuation prompt
            continue
        if line.startswith("$ ") and (current is not None or first):
            current = Command(number, line[2:], indent)
            commands.append(current)
            continuing = line.endswith("\\")
        elif current is not None:
            current.expected.append((number, line))
        first = False
    return commands


def line_matches(expected, actual):
    if expected.endswith(" (re)"):
        return re.fullmatch(expected[: -len(" (re)")], actual) is not None
    if expected.endswith(" (glob)"):
        pattern = expected[: -len(" (glob)")]
        return re.fullmatch(glob_regex(pattern), actual) is not None
    return expected == actual


def glob_regex(pattern):
    out = []
    for char in pattern:
        if char == "*":
            out.append(".*")
        elif char == "?":
            out.append(".")
        else:
            out.append(re.escape(char))
    return "".join(out)


def output_matches(expected, actual):
    @lru_cache(maxsize=None)
    def match(i, j):
        if i == len(expected):
            return j == len(actual)
        if expected[i] == "...":
            return any(match(i + 1, k) for k in range(j, len(actual) + 1))
        return j < len(actual) and line_matches(expected[i], actual[j]) and match(i + 1, j + 1)

    return match(0, 0)


def run_page(commands, scratch, timeout):
    script = ["exec 2>&1"]
    for command in commands:
        script.append(command.text)
        script.append(f'__doc_status=$?; printf "\\n{MARK}\\n"; (exit $__doc_status)')
    # The script is a file, so that commands reading standard input read nothing.
    script_file = os.path.join(scratch, "..", os.path.basename(scratch) + ".sh")
    with open(script_file, "w", encoding="utf-8") as out:
        out.write("\n".join(script) + "\n")
    result = subprocess.run(["bash", "--norc", "--noprofile", os.path.abspath(script_file)], cwd=scratch,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=timeout)
    text = result.stdout.decode("utf-8", errors="replace")
    parts = text.split("\n" + MARK + "\n")
    outputs = []
    for part in parts[: len(commands)]:
        if part.endswith("\n"):
            part = part[:-1]
        outputs.append(part.split("\n") if part else [])
    while len(outputs) < len(commands):
        outputs.append(["(the page's shell ended before this command: exit status %d)" % result.returncode])
    return outputs


def prepare_scratch(scratch, build, source):
    if os.path.exists(scratch):
        shutil.rmtree(scratch)
    os.makedirs(os.path.join(scratch, "build"))
    os.symlink(os.path.abspath(build), os.path.join(scratch, "build", "linux"))
    os.symlink(os.path.join(os.path.abspath(source), "examples"), os.path.join(scratch, "examples"))


def environment(build, scratch):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("RSNRPZ_", "POWERMETER_", "LC_", "NO_COLOR", "TMUX"))}
    # tmux servers the examples start live in the scratch folder, apart from
    # any other run's and the user's own.
    env["TMUX_TMPDIR"] = os.path.abspath(scratch)
    env["PATH"] = os.path.join(os.path.abspath(build), "bin") + os.pathsep + env.get("PATH", "")
    env["LANG"] = "C.UTF-8"
    env["TZ"] = "UTC"
    env["COLUMNS"] = "80"
    return env


def update_page(path, lines, commands, outputs):
    replaced = {}
    for command, actual in zip(commands, outputs):
        expected = [text for _, text in command.expected]
        if output_matches(expected, actual):
            continue
        first = command.line + command.text.count("\n")  # the command's last line
        replaced[first] = (len(command.expected), actual, command.indent)
    result = []
    number = 0
    while number < len(lines):
        result.append(lines[number])
        number += 1
        if number in replaced:
            count, actual, indent = replaced[number]
            result.extend(indent + line if line else line for line in actual)
            number += count
    with open(path, "w", encoding="utf-8") as page:
        page.write("\n".join(result) + "\n")
    return len(replaced)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page")
    parser.add_argument("--build", required=True, help="the build folder under test (holding bin/)")
    parser.add_argument("--source", required=True, help="the source folder (holding examples/)")
    parser.add_argument("--scratch", required=True, help="a folder to run in; emptied first")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("--update", action="store_true", help="write the real output into the page")
    args = parser.parse_args()

    with open(args.page, encoding="utf-8") as page:
        lines = page.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    commands = read_commands(lines)
    if not commands:
        print(f"{args.page}: no examples (no code block line starts with '$ ')")
        return 1

    prepare_scratch(args.scratch, args.build, args.source)
    env = environment(args.build, args.scratch)
    os.environ.clear()
    os.environ.update(env)
    outputs = run_page(commands, args.scratch, args.timeout)

    failed = 0
    for command, actual in zip(commands, outputs):
        expected = [text for _, text in command.expected]
        if output_matches(expected, actual):
            continue
        failed += 1
        print(f"{args.page}:{command.line}: $ {command.text}")
        sys.stdout.writelines(difflib.unified_diff(
            [line + "\n" for line in expected], [line + "\n" for line in actual],
            "shown in the page", "printed now"))
        print()
    if failed and args.update:
        count = update_page(args.page, lines, commands, outputs)
        print(f"{args.page}: wrote the real output of {count} commands; review it with git diff")
    blocks, examples = count_blocks(lines)
    print(f"{args.page}: {len(commands) - failed} of {len(commands)} examples as shown; "
          f"{blocks - examples} of its {blocks} code blocks are not run (no '$ ' first line: "
          f"synopses, Windows commands, transcripts of long scripts, pictures of live screens)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
