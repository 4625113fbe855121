// Linked into the test programs that have no GoogleTest main (the fuzz replays and fuzzers,
// the lifetime hosts, the C host and the sample viewer). fontconfig 2.14 loses a few bytes
// while it parses its configuration, once per process; hiding that keeps every leak of our
// own visible.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
