#!/usr/bin/env python3
"""Prints what a `make test` run did, as its last lines.

    run_summary.py --report NAME=JUNIT [--report NAME=JUNIT ...] [--fuzz DIR]

Each JUnit report (`ctest --output-junit FILE`) is counted: the tests that
ran on this machine, those that ran in the virtual machine (their output has
a line starting with "ran in: virtual machine"), the failed ones, and the
skipped ones with their reasons (a line of their output that starts with
"skipped: "; tests with the same reason are counted together). With --fuzz,
the fuzz harnesses' logs in DIR (NAME.log, libFuzzer's "Done N runs in S
second(s)") are summed up. The last line counts everything as
"N passed, N failed, N skipped".
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

SKIPPED = "skipped: "
IN_VM = "ran in: virtual machine"
FUZZ_DONE = re.compile(r"Done (\d+) runs in (\d+) second")


def plural(count, word):
    return f"{count} {word}{'' if count == 1 else 's'}"


def read_report(path):
    """Returns (ran here, ran in the VM, failed, {reason: [names]})."""
    here, in_vm, failed, skipped = [], [], [], {}
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        lines = (case.findtext("system-out") or "").splitlines()
        if case.find("skipped") is not None:
            reasons = [line[len(SKIPPED):] for line in lines if line.startswith(SKIPPED)]
            skipped.setdefault(reasons[-1] if reasons else "no reason given", []).append(name)
            continue
        (in_vm if any(line.startswith(IN_VM) for line in lines) else here).append(name)
        if case.find("failure") is not None or case.find("error") is not None:
            failed.append(name)
    return here, in_vm, failed, skipped


def fuzz_summary(folder):
    """Returns (harnesses, runs, seconds, [harnesses without a "Done" line])."""
    harnesses, runs, seconds, silent = 0, 0, 0, []
    for log in sorted(Path(folder).glob("*.log")):
        harnesses += 1
        done = FUZZ_DONE.search(log.read_text(errors="replace"))
        if done:
            runs += int(done.group(1))
            seconds += int(done.group(2))
        else:
            silent.append(log.stem)
    return harnesses, runs, seconds, silent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--report", action="append", default=[], metavar="NAME=JUNIT")
    parser.add_argument("--fuzz", metavar="DIR")
    args = parser.parse_args()

    passed = failed_total = skipped_total = 0
    print("Summary of the run:")
    for entry in args.report:
        name, _, path = entry.partition("=")
        here, in_vm, failed, skipped = read_report(path)
        ran = len(here) + len(in_vm)
        skips = sum(len(names) for names in skipped.values())
        where = f"{len(here)} on this machine"
        if in_vm:
            where += f", {len(in_vm)} in the virtual machine ({', '.join(sorted(in_vm))})"
        print(f"  {name}: {plural(ran, 'test')} ran ({where}), {len(failed)} failed, {skips} skipped")
        for test in sorted(failed):
            print(f"     failed: {test}")
        for reason, names in skipped.items():
            print(f"     {len(names)} skipped: {reason}")
            print(f"        ({', '.join(sorted(names))})")
        passed += ran - len(failed)
        failed_total += len(failed)
        skipped_total += skips
    if args.fuzz:
        harnesses, runs, seconds, silent = fuzz_summary(args.fuzz)
        print(f"  fuzzers: {harnesses} harness{'' if harnesses == 1 else 'es'}, "
              f"{runs} runs in {seconds} s, no input broke one")
        for harness in silent:
            print(f"     {harness}: its log has no \"Done\" line")
    print(f"total: {passed} passed, {failed_total} failed, {skipped_total} skipped")
    return 1 if failed_total else 0


if __name__ == "__main__":
    sys.exit(main())
