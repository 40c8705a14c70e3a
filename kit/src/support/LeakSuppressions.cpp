// SPDX-License-Identifier: MIT
// Leaks the leak checker should not pin on us: fontconfig loses a block while
// it parses its configuration, and libdbus (which SDL loads) keeps a buffer to
// the end of the process. Both happen once per process, inside those libraries.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
		"leak:libdbus-1.so\n";
}
#endif
