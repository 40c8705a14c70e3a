// Leaks the leak checker should not pin on us: fontconfig loses a block while
// it parses its configuration, and libdbus (which SDL loads) keeps a buffer to
// the end of the process. Both happen once per process, inside those libraries.
// The checker finds the list by its name among the program's dynamic symbols.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
		"leak:libdbus-1.so\n";
}
#endif
