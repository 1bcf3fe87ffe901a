#!/bin/sh
# Holds the data folder's lock (flock(1) takes the same kind of lock the game does), starts the
# game on that folder, and expects the Persian message and exit code 3 without a scene running;
# then the same for a folder whose lock cannot be taken at all.
set -u
game=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir" || exit 1
out=$(flock "$dir/dezhban.lock" "$game" --headless --scene 0 --seconds 5 --data-dir "$dir" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq 3 ] || { echo "expected exit code 3, got $code"; exit 1; }
case "$out" in
    *"همین پوشهٔ داده هم‌اکنون باز است"*) ;;
    *) echo "the message is missing"; exit 1 ;;
esac
[ ! -e "$dir/progress.db" ] || { echo "the second copy opened the store"; exit 1; }
# With the folder free the same command runs.
"$game" --headless --scene 0 --seconds 0.2 --data-dir "$dir" >/dev/null 2>&1 || { echo "a lone copy failed"; exit 1; }
# A lock that cannot be taken at all (a folder where the lock file goes) refuses the same way.
rm -rf "$dir" && mkdir -p "$dir/dezhban.lock" || exit 1
out=$("$game" --headless --scene 0 --seconds 5 --data-dir "$dir" 2>&1)
code=$?
[ "$code" -eq 3 ] || { echo "unlockable folder: expected exit code 3, got $code"; exit 1; }
case "$out" in
    *"نتوانست پوشهٔ داده را برای خود قفل کند"*) ;;
    *) printf '%s\n' "$out"; echo "unlockable folder: the message is missing"; exit 1 ;;
esac
[ ! -e "$dir/progress.db" ] || { echo "unlockable folder: the store was opened"; exit 1; }
