#!/usr/bin/env bash
# Writes notes-C.jsonl and notes-de.jsonl beside this script: the notes the Linux tool gives for
# CT_small, MR_small and pydicom's charset files, without what depends on fonts. Run it after a
# change of config/default.ini or of the notes, from a built linux preset, and review the diff.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../../../build/linux/bin/vuveza-overlay}
data=/usr/lib/python3/dist-packages/pydicom/data
files=("$data/test_files/CT_small.dcm" "$data/test_files/MR_small.dcm" "$data"/charset_files/*.dcm)
for locale in C de_DE.UTF-8; do
  LC_ALL=$locale "$tool" --notes "${files[@]}" 2>/dev/null |
    /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    notes = json.loads(line)
    kept = {"file": notes["file"].rsplit("/", 1)[-1], "corners": notes["corners"],
            "viewer": notes["viewer"]}
    print(json.dumps(kept, ensure_ascii=False))' >"$here/notes-${locale%%_*}.jsonl"
done
