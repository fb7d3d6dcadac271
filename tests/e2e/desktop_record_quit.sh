#!/usr/bin/env bash
# Quitting while recording keeps the recording: under Xvfb, record, pluck three keys and quit (SIGTERM,
# SIGINT, the back key twice): the WAV (checked with soxi) and the score are published with their
# manifest. A recording killed with SIGKILL is a playable file, and the next start publishes it with
# its score (kept by the take's journal) and says so; one killed just after record is dropped. Very
# fast toggling publishes every recording.
# Usage: desktop_record_quit.sh PROGRAM RESOURCES
set -uo pipefail
program=$1
resources=$2
work_prefix=gz-record-quit
source "$(dirname "$0")/xvfb_session.sh"

# The record toggle sits at design (100, 300), y up: pixel (100, 340) in a 1136 x 640 window.
# data_arg: the data folder as given, run from $work ("./data" checks a relative one).
data_arg="$work/data"
start_program() {
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.f32" \
    exec "$program" --resources "$resources" --data "$data_arg" --window 1136x640 --verbose >"$work/log" 2>&1) &
  app_pid=$!
  for _ in $(seq 100); do grep -q "zither_app_init" "$work/log" 2>/dev/null && break; sleep 0.05; done
}
record_three_plucks() {
  sleep 4  # past the 3 s opening
  kill -0 "$app_pid" 2>/dev/null || fail "the program exited early"
  xdotool mousemove 100 340 click 1
  sleep 0.4
  for key in a s d; do xdotool key "$key"; sleep 0.3; done
  sleep 0.6
  grep -q "****start record" "$work/log" || fail "the record toggle did not start a recording"
}
# seconds of the WAV by its header, as a player sees it
wav_seconds() { soxi -D "$1" 2>/dev/null || echo 0; }

for quit in TERM INT back-key; do
  rm -rf "$work/data"
  # One run names the data folder relative to the working directory: the same files are published.
  if [ "$quit" = INT ]; then data_arg=./data; else data_arg="$work/data"; fi
  start_program
  record_three_plucks
  if [ "$quit" = back-key ]; then
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
  else
    kill "-$quit" "$app_pid"
  fi
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "$quit while recording: status $status"
  grep -q "recording finished by the program ending" "$work/log" || fail "$quit: the log does not say the recording was finished"
  folder=$(ls -d "$work"/data/recordings/*/ 2>/dev/null | head -1)
  [ -n "$folder" ] || fail "$quit: nothing was published"
  # audio, score, transcription and MIDI file
  grep -q "publish: 4 file(s) moved to $folder" "$work/log" || fail "$quit: the log does not name $folder"
  seconds=$(wav_seconds "$folder/examRecordFile.wav")
  awk -v s="$seconds" 'BEGIN { exit !(s > 1.0) }' || fail "$quit: the published WAV lasts $seconds s"
  score=$(ls "$folder"/MyNotation*.musicxml 2>/dev/null | head -1)
  [ -n "$score" ] || fail "$quit: no score in $folder"
  [ "$(grep -c '<note' "$score")" -ge 3 ] || fail "$quit: the score lacks the three plucks"
  [ ! -e "$work/data/examRecordFile.wav" ] || fail "$quit: the WAV was left in the data folder"
  echo "$quit while recording (--data $data_arg): status 0, published $(basename "$folder"): WAV $seconds s, $(basename "$score")"
  data_arg="$work/data"
done

# SIGKILL: no chance to finish; the file is playable as it is, and the next start publishes it.
rm -rf "$work/data"
start_program
record_three_plucks
sleep 2.5  # past the first rewrite of the header's sizes
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
left=$(wav_seconds "$work/data/examRecordFile.wav")
awk -v s="$left" 'BEGIN { exit !(s >= 2.0) }' || fail "after SIGKILL the WAV plays $left s"
start_program
sleep 1
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=""
grep -q "an unfinished recording was kept: $work/data/recordings/" "$work/log" ||
  fail "the next start did not report the unfinished recording"
kept=$(ls "$work"/data/recordings/*/examRecordFile.wav 2>/dev/null | head -1)
[ -n "$kept" ] || fail "the unfinished recording was not published"
mended=$(wav_seconds "$kept")
awk -v a="$mended" -v b="$left" 'BEGIN { exit !(a >= b) }' || fail "the kept WAV ($mended s) lost sound ($left s before)"
# The take's journal gives the score, transcription and MIDI file too.
grep -q "publish: 4 file(s) moved to $(dirname "$kept")/" "$work/log" || fail "after SIGKILL not all four files were published"
score=$(ls "$(dirname "$kept")"/MyNotation*[0-9].musicxml 2>/dev/null | head -1)
[ -n "$score" ] && [ "$(grep -c '<pitch>' "$score")" -ge 3 ] || fail "after SIGKILL the score lacks the three plucks"
[ -z "$(ls "$work"/data | grep -E 'MyNotation|examRecordFile')" ] || fail "left in the data folder: $(ls "$work"/data)"
# The player's alone: the data folder the program made, the recordings and their files.
modes=$(stat -c %a "$work/data" "$work/data/recordings" "$(dirname "$kept")" | sort -u | tr '\n' ' ')
[ "$modes" = "700 " ] || fail "folder modes $modes (700 wanted)"
[ "$(stat -c %a "$(dirname "$kept")"/* | sort -u)" = 600 ] || fail "file modes $(stat -c %a "$(dirname "$kept")"/*)"
echo "SIGKILL while recording: $left s playable as left, $mended s once kept at the next start, with its score"

# SIGKILL within half a second of pressing record: nothing worth keeping, so nothing is published.
rm -rf "$work/data"
start_program
sleep 4
xdotool mousemove 100 340 click 1
for _ in $(seq 40); do grep -q "****start record" "$work/log" && break; sleep 0.01; done
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
start_program
sleep 1
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=""
grep -q "(shorter than 0.5 s) is dropped" "$work/log" || fail "a recording killed at once was not dropped"
[ -z "$(ls "$work"/data/recordings 2>/dev/null)" ] || fail "a recording killed at once was published"
[ ! -e "$work/data/examRecordFile.wav" ] || fail "a recording killed at once was left in the data folder"
echo "SIGKILL just after record: dropped at the next start"

# Very fast toggling: every recording is published into a folder of its own, none fails, and no
# score without its extension is left in the data folder.
rm -rf "$work/data"
start_program
sleep 4
xdotool mousemove 100 340 click --repeat 61 --delay 8 1
sleep 1
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=""
stops=$(grep -c "^\[zither\] \*\*\*\*stop record" "$work/log")
published=$(grep -cE "publish: [0-9]+ file\(s\) moved to" "$work/log")
folders=$(ls -d "$work"/data/recordings/*/ | wc -l)
[ "$stops" -ge 20 ] || fail "61 fast clicks made only $stops recordings"
[ "$published" = "$stops" ] && [ "$folders" = "$stops" ] ||
  fail "$stops recordings, $published published, $folders folders"
! grep -q "发布失败" "$work/log" || fail "a publish failed: $(grep "发布失败" "$work/log" | head -1)"
[ -z "$(ls "$work"/data | grep MyNotation)" ] || fail "left in the data folder: $(ls "$work"/data | grep MyNotation)"
echo "61 fast clicks: $stops recordings, each published into its own folder"
echo "PASS"
