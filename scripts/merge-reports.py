#!/usr/bin/env python3
"""Merges the reports of a batch's shards (vuveza-overlay --report, docs/report.md) into one: for
every input of LIST, the latest line a report has for it (a task run again appends, and its
later line holds), in the order of LIST. Says on standard error how many inputs are done, failed
or have no line, and exits with 1 unless every input is done.

usage: scripts/merge-reports.py [--null] LIST MERGED REPORT...
  --null   LIST's names end in NUL, as for vuveza-overlay --null
"""
import base64
import collections
import json
import os
import sys


def name_in(line, key):
    """The name under key, its bytes as they were (the ...Bytes field when it is not UTF-8)."""
    if key + "Bytes" in line:
        return base64.b64decode(line[key + "Bytes"])
    value = line.get(key)
    return None if value is None else value.encode()


def list_entries(path, null):
    """LIST's names as vuveza-overlay reads them: empty ones left out, CR before LF dropped."""
    with open(path, "rb") as stream:
        data = stream.read()
    entries = data.split(b"\0") if null else [e.removesuffix(b"\r") for e in data.split(b"\n")]
    return [entry for entry in entries if entry]


def main():
    arguments = sys.argv[1:]
    null = bool(arguments) and arguments[0] == "--null"
    if null:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit(next(line for line in __doc__.splitlines() if line.startswith("usage:")))
    list_path, merged_path, reports = arguments[0], arguments[1], arguments[2:]

    # (file, output) -> its latest line; a list may name one file twice, with two outputs.
    latest = collections.OrderedDict()
    for report in reports:
        with open(report, "rb") as stream:
            for raw in stream:
                try:
                    line = json.loads(raw)
                    key = (name_in(line, "file"), name_in(line, "output"))
                except (ValueError, AttributeError, TypeError):
                    continue  # not a report line
                if key[0] is not None:
                    latest.pop(key, None)
                    latest[key] = raw if raw.endswith(b"\n") else raw + b"\n"
    by_file = collections.defaultdict(list)
    for (file, _), raw in latest.items():
        by_file[file].append(raw)

    entries = collections.Counter(list_entries(list_path, null))
    counts = collections.Counter()
    temporary = merged_path + ".part"
    with open(temporary, "wb") as merged:
        for file in dict.fromkeys(list_entries(list_path, null)):
            lines = by_file.get(file, [])
            counts["without a line"] += max(0, entries[file] - len(lines))
            for raw in lines:
                status = json.loads(raw)["status"]
                counts["done" if status in ("ok", "skipped") else "failed"] += 1
                merged.write(raw)
        merged.flush()
        os.fsync(merged.fileno())
    os.replace(temporary, merged_path)
    total = sum(entries.values())
    print(f"merge-reports: {total} inputs, {counts['done']} done, {counts['failed']} failed, "
          f"{counts['without a line']} without a line; {merged_path}", file=sys.stderr)
    sys.exit(0 if counts["done"] == total else 1)


if __name__ == "__main__":
    main()
