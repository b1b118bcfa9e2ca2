#!/usr/bin/env python3
"""Writes a mix of telephone numbers, one per line, for measuring the
whereabouts command: 60% mobile, 25% landline, 10% international and 5%
unanswerable, drawn from the source tables of the bundled data set.

usage: make_number_mix.py DATA_FOLDER COUNT [--written] > numbers.txt

--written writes the numbers as people do (spaces, hyphens, brackets,
+86), to measure the clean-up."""
import random
import sys


def rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                yield line.rstrip("\n").split("\t")


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    written = "--written" in sys.argv[3:]
    rng = random.Random(20261218)
    blocks = [r[0] for r in rows(folder + "/mobile.tsv")]
    areas = [r[0] for r in rows(folder + "/areacodes.tsv")]
    codes = sorted({r[0] for r in rows(folder + "/callingcodes.tsv")})
    bad = ["12345", "19912345678", "099912345", "+0", "abc", ""]
    out = []
    for _ in range(count):
        r = rng.random()
        if r < 0.60:
            n = rng.choice(blocks) + "%04d" % rng.randrange(10000)
            if written:
                n = rng.choice([n[:3] + " " + n[3:7] + " " + n[7:], "+86 " + n[:3] + "-" + n[3:7] + "-" + n[7:], n])
        elif r < 0.85:
            a = rng.choice(areas)
            n = a + "".join(rng.choice("23456789") for _ in range(11 - len(a) + 1))
            if written:
                n = rng.choice(["(" + a + ")" + n[len(a):], a + "-" + n[len(a):], "+86 " + a[1:] + " " + n[len(a):]])
        elif r < 0.95:
            c = rng.choice(codes)
            n = "+" + c + "".join(rng.choice("0123456789") for _ in range(9))
            if written:
                n = "00" + c + " " + n[1 + len(c):]
        else:
            n = rng.choice(bad)
        out.append(n)
    sys.stdout.write("\n".join(out) + "\n")


main()
