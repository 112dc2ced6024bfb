// Leak reports at exit that are not ours: the D-Bus connection SDL opens when video starts.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
