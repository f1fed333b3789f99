# Sourced by test.sh: the environment the tests run in.
# Qt keeps memory until exit on purpose, and its web engine trips the delete-size check
# inside its own code; neither is ours to fix.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
