#!/usr/bin/env bash
# Each file manager's action, and the desktop entry, run for a selection of real
# files with the window program built here, on a real display and accessibility
# bus: the window must show that selection (file_manager_actions_test.py reads
# it as a screen reader does).
# Usage: file_manager_window_test.sh ZELTACRYPT PROJECT-FOLDER MERGED-FOLDER
# Exit 77 (skipped) when the display or the accessibility tools are missing.
set -euo pipefail
window=$1 root=$2 merged=$3
source "$root/tests/ui/display_session.sh"

ZELTA_WINDOW=$window /usr/bin/python3 "$root/tests/dist/file_manager_actions_test.py" "$root" "$merged" \
  WindowReceivesSelectionTest
