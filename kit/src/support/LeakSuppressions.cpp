// SPDX-License-Identifier: MIT
// Leaks the leak checker should not pin on us: fontconfig loses a block while
// it parses its configuration, and libdbus (which SDL loads) keeps a buffer to
// the end of the process. Both happen once per process, inside those libraries.
// gcc says it builds with the address sanitizer through __SANITIZE_ADDRESS__,
// clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QB_ADDRESS_SANITIZER)
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
		"leak:libdbus-1.so\n";
}
#endif
