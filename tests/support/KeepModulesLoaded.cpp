// Test executables keep every shared library loaded until exit, so that the
// leak checker can still name the graphics and sound drivers it finds
// allocations in (and the suppression file can match them by module).
extern "C" int dlclose(void*) { return 0; }
