#!/usr/bin/env python3
"""Scrapes a list of exporter addresses the way Prometheus does, for ./run.

Every round starts all scrapes at once (Prometheus spreads a job's targets over the interval;
starting them together is the harder case for an exporter), each with Prometheus' time-out
header and a 10 s limit, then waits for the next round's start. A scrape counts as good when
it answers 200 within the limit and its body has the success line named on the command line.

Usage: scrape.py URLS_FILE ROUNDS INTERVAL_S SUCCESS_LINE
Prints one line: scrapes=N good=N late=N failed=N slowest_s=X, then the first failure's
reason (if any) on standard error. Exit status 0 when every scrape was good.
"""
import concurrent.futures
import sys
import time
import urllib.request

TIMEOUT_S = 10.0


def scrape(url, success_line):
    start = time.monotonic()
    try:
        request = urllib.request.Request(
            url, headers={"X-Prometheus-Scrape-Timeout-Seconds": f"{TIMEOUT_S:g}",
                          "Accept": "text/plain;version=0.0.4"})
        with urllib.request.urlopen(request, timeout=TIMEOUT_S) as answer:
            body = answer.read().decode("utf-8", "replace")
            status = answer.status
    except Exception as error:  # a refused, timed-out or non-2xx scrape is a failed one
        return time.monotonic() - start, f"{url}: {error}"
    seconds = time.monotonic() - start
    if status != 200:
        return seconds, f"{url}: status {status}"
    if success_line not in body.splitlines():
        return seconds, f"{url}: no '{success_line}' in the answer"
    return seconds, None


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        urls = [line.strip() for line in f if line.strip()]
    try:
        rounds, interval, success_line = int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    except ValueError as error:
        print(f"scrape.py: {error}", file=sys.stderr)
        return 2
    if not urls or rounds < 1 or interval < 0:
        print("scrape.py: needs at least one address, one round and an interval of 0 s or more",
              file=sys.stderr)
        return 2
    good = late = failed = 0
    slowest = 0.0
    first_error = None
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(urls)) as pool:
        begin = time.monotonic()
        for n in range(rounds):
            delay = begin + n * interval - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            for seconds, error in pool.map(lambda u: scrape(u, success_line), urls):
                slowest = max(slowest, seconds)
                if error:
                    failed += 1
                    first_error = first_error or error
                elif seconds > TIMEOUT_S:
                    late += 1
                else:
                    good += 1
    print(f"scrapes={good + late + failed} good={good} late={late} failed={failed} "
          f"slowest_s={slowest:.3f}")
    if first_error:
        print(first_error, file=sys.stderr)
    return 0 if late == failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
