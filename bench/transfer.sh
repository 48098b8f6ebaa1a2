#!/usr/bin/env bash
# Import and export side by side with their peers, one hyperfine run each:
#   export: transfer_peer export (layout 2, every field) against pgdbf's dump
#   import: transfer_peer import (layout 2) against the engine's own
#           create-and-append (engine_peer create, W1) and libxbase64's W1
# Each run also times the same work through the commands' screen monitor,
# and through it with the keyboard asked after every record.
# Usage: bench/transfer.sh [N]   (N = 1000000 by default)
# The harness's data must exist: ../shared/perf/run-peers.sh N makes it in
# PERF_WORK (default /tmp/quorl-perf); ONLY=W1 INTEROP=0 is enough. PERF
# names the harness folder when it is not ../shared/perf beside the
# repository (or beside the folder of worktrees).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
perf=${PERF:-}
if [ -z "$perf" ]; then
  for p in "$here/../../shared/perf" "$here/../../../shared/perf"; do
    [ -d "$p" ] && { perf=$p; break; }
  done
fi
[ -n "$perf" ] && [ -d "$perf" ] || { echo "set PERF to the harness folder (shared/perf)" >&2; exit 1; }
N=${1:-1000000}
work=${PERF_WORK:-/tmp/quorl-perf}
build=${BUILD:-$here/../build}
runs=${RUNS:-5}
d=$work/$N
bin=$work/bin
for f in "$d/rows.csv" "$d/ref/t.dbf" "$bin/xb32_create"; do
  [ -e "$f" ] || { echo "missing $f: run ../shared/perf/run-peers.sh $N first" >&2; exit 1; }
done
for p in "$build/bench/transfer_peer" "$build/bench/engine_peer"; do
  [ -x "$p" ] || { echo "missing $p: run make first" >&2; exit 1; }
done
command -v hyperfine >/dev/null && command -v pgdbf >/dev/null ||
  { echo "needs hyperfine and pgdbf (apt-get install hyperfine pgdbf)" >&2; exit 1; }

out=$work/transfer
mkdir -p "$out"
# The import reads records only: the CSV's header line is left out.
tail -n +2 "$d/rows.csv" > "$out/rows-body.csv"
tp=$build/bench/transfer_peer
ep=$build/bench/engine_peer

# Checked runs first: every value of the import against the CSV, the
# export's line count.
"$tp" import "$out/rows-body.csv" "$out/import.dbf"
/usr/bin/python3 "$perf/peers/python/dbfread_peer.py" check "$out/import.dbf" "$d/rows.csv"
"$tp" export "$d/ref/t.dbf" "$out/export.csv"
echo "export lines: $(wc -l < "$out/export.csv")"

hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$out/export.json" \
  -n "quorl export (layout 2)" "$tp export $d/ref/t.dbf $out/export.csv" \
  -n "quorl export, not-deleted test" "$tp export $d/ref/t.dbf $out/export.csv 2 selected" \
  -n "pgdbf" "pgdbf $d/ref/t.dbf" \
  -n "quorl export, command's screen" "$tp export-screen $d/ref/t.dbf $out/export.csv 2 selected" \
  -n "quorl export, keyboard asked each record" "$tp export-every $d/ref/t.dbf $out/export.csv 2 selected" >/dev/null
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$out/import.json" \
  --prepare "rm -f $out/import.dbf" -n "quorl import (layout 2)" "$tp import $out/rows-body.csv $out/import.dbf" \
  --prepare "rm -f $out/w1-engine.dbf" -n "engine W1 (table lock)" "$ep --lock=table create $d/rows.csv $out/w1-engine.dbf" \
  --prepare "rm -f $out/w1-xbase64.dbf" -n "libxbase64 W1 (i386)" "$bin/xb32_create $d/rows.csv $out/w1-xbase64.dbf" \
  --prepare "rm -f $out/import.dbf" -n "quorl import, command's screen" "$tp import-screen $out/rows-body.csv $out/import.dbf" \
  --prepare "rm -f $out/import.dbf" -n "quorl import, keyboard asked each record" "$tp import-every $out/rows-body.csv $out/import.dbf" >/dev/null

/usr/bin/python3 - "$out" "$N" <<'EOF'
import json, sys
out, n = sys.argv[1], sys.argv[2]
print("N = %s; median seconds of hyperfine (min-max); x = quorl's median / this command's median" % n)
print("| run | command | median s | min-max s | x |")
print("|---|---|---:|---:|---:|")
for name in ("export", "import"):
    res = json.load(open("%s/%s.json" % (out, name)))["results"]
    first = res[0]["median"]
    for r in res:
        print("| %s | %s | %.3f | %.3f-%.3f | %.2f |" % (name, r["command"], r["median"], r["min"], r["max"],
                                                       first / r["median"]))
EOF
