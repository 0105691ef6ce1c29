# Sourced by the tools' scripts (test, demonstration, benchmarks, release),
# after their `set -euo pipefail`.
#
# No silent failures: under `set -e` a failing command ends a script without a
# word, which is how a run could end with exit status 1 and nothing on the
# screen. The ERR trap (inherited by functions, command substitutions and
# subshells through `set -E`) prints the script, the step, the line, the
# command as written (unexpanded: no secret it was given shows) and its exit
# status. A failure inside a command substitution shows twice, the inner
# command first: that is where to look.
#   CS_STEP      what the script is doing, for the message ("building i686")
#   cs_build <preset> [target...]
#                configures and builds a preset, one caller at a time per
#                build folder, so that the test command, the demonstration
#                and the benchmarks started together do not run two ninjas
#                (or two configures) in one folder. CS_CONFIGURE_ARGS (words)
#                go to the configure step.
set -E
CS_STEP=${CS_STEP:-}

cs_on_error() {
  local status=$? where
  where="${BASH_SOURCE[1]:-$0}:${BASH_LINENO[0]}"
  echo "${0##*/}: FAILED${CS_STEP:+ while $CS_STEP}: exit status $status at $where: $BASH_COMMAND" >&2
}
trap cs_on_error ERR

cs_build() {
  local preset=$1 lock
  shift
  mkdir -p build
  lock="build/.$preset.lock"
  (
    flock 9
    # shellcheck disable=SC2086
    cmake --preset "$preset" ${CS_CONFIGURE_ARGS:-} >/dev/null
    cmake --build --preset "$preset" ${1:+--target} "$@"
  ) 9>"$lock"
}
