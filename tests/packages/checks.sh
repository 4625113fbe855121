# Sourced by the packages' tests. `check NAME COMMAND...` runs one check and says how it went;
# `summary` prints the closing line and fails when a check did. A check's command runs without
# errexit, so each is one command or one chain of them.
checks_passed=0
checks_failed=0

check() {
  local name=$1
  shift
  if "$@"; then
    checks_passed=$((checks_passed + 1))
    echo "ok      $name"
  else
    checks_failed=$((checks_failed + 1))
    echo "FAILED  $name"
  fi
}

summary() {
  echo "$checks_passed passed, $checks_failed failed"
  ((checks_failed == 0))
}
