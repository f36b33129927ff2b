#!/usr/bin/env python3
"""The doc runner's own edge cases: how shown output matches printed output,
and how commands are read from a page."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_examples  # noqa: E402


class OutputMatchingTest(unittest.TestCase):
    CASES = [
        # (shown, printed, matches)
        (["a", "b"], ["a", "b"], True),
        (["a", "b"], ["a", "b", "c"], False),  # a line more is a difference
        (["a", "b"], ["a"], False),
        (["a", "..."], ["a"], True),  # "..." may stand for no line
        (["...", "z"], ["a", "b", "z"], True),
        (["a", "...", "z"], ["a", "z", "z"], True),  # the last z must be the last line
        (["a", "...", "z"], ["a", "z", "y"], False),
        ([".."], ["x"], False),  # a "..." cut short is a line of its own
        (["1,*,-20.04, (glob)"], ["1,2026-12-13T04:40:32.286Z,-20.04,"], True),
        (["1,*,-20.04, (glob)"], ["1,x,-20.05,"], False),
        (["a?c (glob)"], ["abc"], True),
        (["a?c (glob)"], ["ac"], False),
        (["(x) [y] (glob)"], ["(x) [y]"], True),  # other characters are themselves
        (["a+ (glob)"], ["aa"], False),
        (["a+ (re)"], ["aaa"], True),
        (["a+ (re)"], ["aaab"], False),  # the whole line
        (["x (glob"], ["x"], False),  # a cut suffix is text
        ([""], [""], True),
        ([], [""], False),
    ]

    def test_cases(self):
        for shown, printed, matches in self.CASES:
            with self.subTest(shown=shown, printed=printed):
                self.assertEqual(doc_examples.output_matches(shown, printed), matches)


class ReadCommandsTest(unittest.TestCase):
    def commands(self, text):
        return [(c.text, [line for _, line in c.expected]) for c in doc_examples.read_commands(text.split("\n"))]

    def test_only_blocks_starting_with_a_command_are_examples(self):
        page = "```\ninstall-deps: ok\n$ not a command\nout\n```\n```\n$ echo a\na\n```"
        self.assertEqual(self.commands(page), [("echo a", ["a"])])

    def test_continuations_by_backslash_and_by_the_second_prompt(self):
        page = "```\n$ echo a \\\n    b\na b\n$ for x in 1; do\n>     echo $x\n> done\n1\n```"
        self.assertEqual(self.commands(page), [("echo a \\\n    b", ["a b"]),
                                               ("for x in 1; do\n    echo $x\ndone", ["1"])])

    def test_an_indented_block_loses_its_fence_indentation(self):
        page = "- item\n\n  ```\n  $ echo a\n    a\n  ```"
        self.assertEqual(self.commands(page), [("echo a", ["  a"])])

    def test_a_longer_fence_holds_a_shorter_one(self):
        page = "````\n$ cat x.md\n```\n````"
        self.assertEqual(self.commands(page), [("cat x.md", ["```"])])


if __name__ == "__main__":
    unittest.main()
