# Sourced by the CI scripts: `timed NAME COMMAND...` runs the command and,
# once it has succeeded, prints "step: NAME: N s" on standard error, so a
# run's log shows where its time went (scripts/ci_timing.sh gathers these
# lines). A failing command ends the script as it would without it.
timed() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "step: $name: $((SECONDS - start)) s" >&2
}
