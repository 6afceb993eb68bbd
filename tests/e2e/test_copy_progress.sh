#!/bin/bash
# During a long copy in the wizard the progress bar moves and the window keeps
# answering. A package whose screensaver is the probe followed by
# COPY_PROGRESS_MIB (default 60) MiB of random bytes is installed from the
# Directory page (Return presses Install) into a folder that writes like a
# slow disk: helpers/slow_writes_preload.c, preloaded into the installer's
# Wine, holds every write into it to COPY_PROGRESS_MIBPS (default 4) MiB/s,
# so the copy lasts some 15 s whatever the machine's disk, one percent of the
# bar takes about 150 ms, and one chunk about 25 ms.
# helpers/progress_watch.c, started before Install, polls the wizard every
# 50 ms while the bar is below its end: each round times the answer to
# WM_NULL (SendMessageTimeout) and reads the bar's position (PBM_GETPOS). The
# bar has to show several distinct positions and never move backwards; the
# window has to answer every time within a second, and it has to answer
# between the bar's steps: at least MIN_STILL_ANSWERS (10) rounds read the
# same position as the round before. A loop that worked the window only when
# the bar moves answers each round only at the next step, so no two rounds
# read one position; one that never worked it does not answer at all. (How
# fast the window answers depends on the machine and on what else runs on
# it: the answer times are printed as figures, not checked.) The samples are
# kept in progress.txt in the test folder.
source "$(dirname "$0")/lib/begin.sh"

log_probe_runs
mib=${COPY_PROGRESS_MIB:-60}
mibps=${COPY_PROGRESS_MIBPS:-4}
min_still_answers=${MIN_STILL_ANSWERS:-10}
min_samples=20
min_positions=4
folder="$(program_files)/Aurora"
payload=$E2E_TEST_DIR/probe.scr
package=$E2E_TEST_DIR/Aurora-setup.exe
samples=$E2E_TEST_DIR/progress.txt

# A real screensaver (the "install" verb starts it) followed by incompressible bytes.
cp "$PROBE_SCR" "$payload"
head -c $((mib * 1024 * 1024 - $(stat -c %s "$payload"))) /dev/urandom >>"$payload"
"$SAVERPACK" build --screensaver-folder installation -o "$package" --stub "$SETUP_EXE" --screensaver "$payload" --title Aurora \
  >/dev/null || fail "saverpack build failed"
watch=$(build_helper progress_watch)
slow_writes=$E2E_TEST_DIR/slow_writes_preload.so
cc -shared -fPIC -O2 -Wall -Wextra -o "$slow_writes" "$HELPERS_DIR/slow_writes_preload.c" -ldl \
  >>"$E2E_TEST_DIR/build.log" 2>&1 || fail "cannot build slow_writes_preload.so, see $E2E_TEST_DIR/build.log"

start=$(e2e_now_ms)
handle=$(LD_PRELOAD=$slow_writes SLOW_WRITES_MATCH="$(realpath -m "$folder")/" \
  SLOW_WRITES_BYTES_PER_SECOND=$((mibps * 1024 * 1024)) wine_run_bg "$package")
wizard=$(wait_window '^Aurora Setup$')
"$E2E_WINE" "$watch" TSCRSetup 'Aurora Setup' 60 50 </dev/null >"$samples" 2>>"$E2E_TEST_DIR/wine.log" &
watcher=$!
wait_until "$E2E_TIMEOUT" grep -qx ready "$samples" || fail "progress_watch did not find the wizard's progress bar"
act_and_wait "Return on the Directory page starts the copy" \
  'wizard_shows "Static: Installing" || ! kill -0 $watcher 2>/dev/null' press_key "$wizard" Return
code=0
wait "$watcher" || code=$?
echo "timing: copy watched for $(e2e_elapsed "$start")"
check_eq 0 "$code" "progress_watch saw the Progress page (exit code)"
check_eq 0 "$(wine_wait "$handle")" "the wizard's run ends with exit code 0"
echo "timing: wizard with a $mib MiB copy $(e2e_elapsed "$start")"
check 'cmp -s "$payload" "$folder/probe.scr"' "installed screensaver is byte-identical to the payload"
rm -f "$payload" "$package" "$folder/probe.scr"

summary=$(grep '^summary ' "$samples") || fail "progress_watch printed no summary"
read -r _ _ count _ distinct _ first _ last _ maximum _ worst_us _ p95_us <<<"$summary"
answer_ms() { awk -v us="$1" 'BEGIN { if (us < 0) print "none within a second"; else printf "%.1f ms", us / 1000 }'; }
echo "progress: $count samples during the copy, $distinct distinct positions ($first to $last of $maximum);" \
  "answers to WM_NULL: slowest $(answer_ms "$worst_us"), 95th percentile $(answer_ms "$p95_us")"
check '((count >= min_samples))' "at least $min_samples samples were taken during the copy"
check '((worst_us >= 0))' "the wizard answered WM_NULL within a second every time"
check_eq 100 "$maximum" "the bar's maximum"
check '((distinct >= min_positions))' "the bar showed at least $min_positions distinct positions"
backwards=$(awk '$1 == "sample" && $3 >= 0 && $3 < previous { n++ } $1 == "sample" && $3 >= 0 { previous = $3 }
  END { print n + 0 }' "$samples")
check_eq 0 "$backwards" "samples where the bar moved backwards"
still=$(awk '$1 == "sample" && $3 >= 0 && $4 >= 0 && $3 == previous { n++ } $1 == "sample" { previous = $3 }
  END { print n + 0 }' "$samples")
echo "progress: $still answers came while the bar stood still"
check '((still >= min_still_answers))' \
  "the wizard answered between the bar's steps (at least $min_still_answers rounds read the position of the round before; $still did)"
