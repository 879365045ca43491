#!/usr/bin/env python3
"""What each CTest test of a built tree costs: runs the tests as CTest would
(command, environment, folder, timeout), JOBS at once, each waited for with
its resource use, and prints the costliest by CPU seconds with the totals.

  scripts/suite-cost.py [--jobs N] [--out FILE.tsv] [--top N] [-R REGEX] BUILD_DIR

Pin it as CI's machine would be: taskset -c 0,1 scripts/suite-cost.py build.
The TSV holds name, exit code, wall s, user s, system s, peak RSS MB, labels.
CPU seconds include the children a test waits for (the program, Xvfb, fake
peers); the sum of CPU seconds over the cores is the floor of the phase's
wall time, the longest test's wall its other bound.
"""
import argparse
import json
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
parser.add_argument("--out")
parser.add_argument("--top", type=int, default=10)
parser.add_argument("-R", dest="regex")
args = parser.parse_args()

listing = json.loads(subprocess.check_output(
    ["ctest", "--test-dir", args.build, "--show-only=json-v1"]))
pattern = re.compile(args.regex) if args.regex else None
tests = []
for test in listing["tests"]:
    if pattern and not pattern.search(test["name"]):
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    if test.get("command"):
        tests.append((test["name"], test["command"], props))
# Costliest first, as CTest orders them.
tests.sort(key=lambda t: -float(t[2].get("COST", 0)))
work = queue.Queue()
for test in tests:
    work.put(test)
rows = []
lock = threading.Lock()


def run_one(name, command, props):
    env = dict(os.environ)
    for pair in props.get("ENVIRONMENT", []):
        key, _, value = pair.partition("=")
        env[key] = value
    started = time.monotonic()
    process = subprocess.Popen(command, cwd=props.get("WORKING_DIRECTORY", args.build), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    # A hang ends at the test's own timeout, with everything it started.
    timer = threading.Timer(float(props.get("TIMEOUT", 1500)),
                            lambda: os.killpg(process.pid, signal.SIGKILL))
    timer.start()
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    return (name, process.returncode, time.monotonic() - started, usage.ru_utime, usage.ru_stime,
            usage.ru_maxrss / 1024.0, ",".join(props.get("LABELS", [])))


def worker():
    while True:
        try:
            test = work.get_nowait()
        except queue.Empty:
            return
        row = run_one(*test)
        with lock:
            rows.append(row)


begun = time.monotonic()
workers = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
for thread in workers:
    thread.start()
for thread in workers:
    thread.join()
wall = time.monotonic() - begun

if args.out:
    with open(args.out, "w") as out:
        for row in rows:
            out.write("%s\t%d\t%.1f\t%.1f\t%.1f\t%.0f\t%s\n" % row)
rows.sort(key=lambda r: -(r[3] + r[4]))
cpu = sum(r[3] + r[4] for r in rows)
print("%-10s %8s %8s %7s  %s" % ("CPU s", "wall s", "RSS MB", "exit", "test"))
for row in rows[:args.top]:
    print("%10.1f %8.1f %8.0f %7d  %s" % (row[3] + row[4], row[2], row[5], row[1], row[0]))
longest = max(rows, key=lambda r: r[2]) if rows else None
failed = [r[0] for r in rows if r[1] != 0]
print("=== %d tests, %d jobs: %.0f s wall, %.0f CPU s (%.0f s over %d cores), longest %.0f s (%s)" % (
    len(rows), args.jobs, wall, cpu, cpu / len(os.sched_getaffinity(0)), len(os.sched_getaffinity(0)),
    longest[2] if longest else 0, longest[0] if longest else "-"))
for name in failed:
    print("failed: " + name)
sys.exit(1 if failed else 0)
