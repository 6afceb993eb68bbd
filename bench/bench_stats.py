#!/usr/bin/env python3
"""The statistics of make bench's figures, done once (bench/run.sh calls it).

    bench_stats.py median N...              the median (of an even count, the lower middle)
    bench_stats.py best N...                the smallest
    bench_stats.py ratio A B                A / B with two decimals
    bench_stats.py median-ratio A... -- B...
                                            the median of the ratios A[i] / B[i]
                                            (each with two decimals)
    bench_stats.py seconds MS               milliseconds as "S.SSS s"

Numbers are printed as given where one of them is the answer, so a median
of milliseconds stays a whole number. A wrong call ends with status 2.
"""
import sys


def ordered(values):
    if not values:
        raise ValueError("no numbers")
    return sorted(values, key=float)


def median(values):
    return ordered(values)[(len(values) + 1) // 2 - 1]


def best(values):
    return ordered(values)[0]


def ratio(a, b):
    return "%.2f" % (float(a) / float(b))


def median_ratio(values):
    if values.count("--") != 1:
        raise ValueError("the two lists are parted by one --")
    split = values.index("--")
    a, b = values[:split], values[split + 1:]
    if len(a) != len(b):
        raise ValueError("the two lists differ in length")
    return median([ratio(x, y) for x, y in zip(a, b)])


def seconds(milliseconds):
    return "%.3f s" % (float(milliseconds) / 1000)


COMMANDS = {
    "median": median,
    "best": best,
    "ratio": lambda values: ratio(*values),
    "median-ratio": median_ratio,
    "seconds": lambda values: seconds(*values),
}


def main(arguments):
    if not arguments or arguments[0] not in COMMANDS:
        sys.stderr.write(__doc__)
        return 2
    try:
        print(COMMANDS[arguments[0]](arguments[1:]))
    except (ValueError, TypeError, ZeroDivisionError) as problem:
        sys.stderr.write("bench_stats.py %s: %s\n" % (" ".join(arguments), problem))
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
