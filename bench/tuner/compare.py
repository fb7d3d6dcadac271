#!/usr/bin/env python3
"""The table of aubio-compare.sh: each method's readings of each file against the file's true pitch.

Per file, from the readings ("seconds hz" lines, 0 or less for none):
  steady   |error| in cents of the readings 0.2 s to 1.2 s after the attack: their median and 95th
           percentile (the app's own plucks: 0.2 s to 1.2 s of the file);
  octave   readings more than 600 cents off, from the attack to 1.5 s after it;
  first    the first reading within 50 cents, in ms after the attack (the time each tool prints:
           the tuner's is the end of the stretch it read, aubio's the hop it was given).
Per group: the median and the worst of the files' medians, the worst 95th percentile, the files within
the goal (+-1 cent clean and samples, +-3 cents at 20 dB SNR), octave errors, the worst first
reading, and the CPU time per second of sound over all files.
"""
import csv
import math
import os
import statistics
import sys
import wave


def readings(path):
    out = []
    for line in open(path):
        if line.startswith("#") or not line.strip():
            continue
        t, hz = line.split()[:2]
        out.append((float(t), float(hz)))
    return out


def cents(hz, truth):
    return 1200 * math.log2(hz / truth)


def main():
    listing, files_dir, out_dir, methods = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    rows = list(csv.DictReader(open(listing)))
    seconds = 0.0
    for r in rows:
        with wave.open(os.path.join(files_dir, r["file"])) as w:
            seconds += w.getnframes() / w.getframerate()
    goals = {"clean": 1.0, "snr20": 3.0, "sample": 1.0}
    print("%d files, %.0f s of sound" % (len(rows), seconds))
    print("%-13s %-7s %5s %9s %9s %9s %9s %7s %9s %7s" % (
        "method", "group", "files", "median", "worst", "worst", "in goal", "octave", "worst", "first"))
    print("%-13s %-7s %5s %9s %9s %9s %9s %7s %9s %7s" % (
        "", "", "", "cents", "median", "p95", "", "errors", "first ms", ">150ms"))
    for m in methods:
        cpu = float(open(os.path.join(out_dir, m + ".cpu")).read())
        for group in ("clean", "snr20", "sample"):
            medians, p95s, octave, firsts, late = [], [], 0, [], 0
            inside = 0
            members = [r for r in rows if r["group"] == group]
            for r in members:
                truth, attack = float(r["hz"]), float(r["attack"])
                got = readings(os.path.join(out_dir, m + "-" + r["file"] + ".txt"))
                steady = sorted(abs(cents(hz, truth)) for t, hz in got if hz > 0 and attack + 0.2 <= t <= attack + 1.2)
                octave += sum(1 for t, hz in got if hz > 0 and attack <= t <= attack + 1.5 and abs(cents(hz, truth)) > 600)
                first = [t - attack for t, hz in got if hz > 0 and t >= attack and abs(cents(hz, truth)) < 50]
                firsts.append(first[0] * 1000 if first else float("inf"))
                if not first or first[0] > 0.150:
                    late += 1
                if steady:
                    med = statistics.median(steady)
                    medians.append(med)
                    p95s.append(steady[min(len(steady) - 1, int(0.95 * len(steady)))])
                    inside += 1 if med <= goals[group] else 0
                else:
                    medians.append(float("inf"))
                    p95s.append(float("inf"))
            print("%-13s %-7s %5d %9.3f %9.3f %9.3f %5d/%-3d %7d %9.0f %7d" % (
                m, group, len(members), statistics.median(medians), max(medians), max(p95s), inside, len(members),
                octave, max(firsts), late))
        print("%-13s CPU %.1f ms per second of sound (each file a process: start-up and decoding included)" % (
            m, 1000 * cpu / seconds))


if __name__ == "__main__":
    main()
