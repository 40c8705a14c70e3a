// SPDX-License-Identifier: MIT
#include "Options.h"

#include <errno.h>
#include <getopt.h>
#include <stdlib.h>
#include <string.h>

namespace tail {

// The limits and defaults in this text are typed out by hand, so a change to a constant such as
// kDefaultLines or kMostLines has to be repeated here.
const char kUsage[] =
	"Usage: quellbrook-tail [OPTION]... [FILE]...\n"
	"Shows the lines of each FILE, or of standard input when no FILE is given or\n"
	"FILE is -, live, newest on top, in a fixed-width font. Several sources are\n"
	"merged in the order their lines arrive, each row naming its source. A file\n"
	"starts from its last N lines and is followed as tail -F does: new lines\n"
	"appear as they are written; a file cut short is read again from its start;\n"
	"one moved away or removed is read to its end and the next file to take its\n"
	"name from its start; a FILE that does not exist yet is waited for. What\n"
	"happens to a file is said in the list (tinted blue) and on standard error.\n"
	"A last line without its newline shows after a tenth of a second and is\n"
	"completed in its row.\n"
	"\n"
	"  -n, --lines=N       keep the newest N lines of each source, 2 to 1000000\n"
	"                      (default 10000)\n"
	"  -e, --grep=REGEX    only lines matching the extended regular expression are\n"
	"                      read in; a line the expression cannot decide quickly\n"
	"                      counts as filtered out, and a line is judged once it\n"
	"                      has ended\n"
	"      --color[=WHEN]  colours of the lines' escape sequences: always, never\n"
	"                      (the escapes removed, the text plain) or auto, the\n"
	"                      default, which is always: the viewer is itself the\n"
	"                      display that shows them; other escapes are always\n"
	"                      removed\n"
	"      --font=FAMILY   the lines' font family (default DejaVu Sans Mono)\n"
	"      --size=N        the lines' text size, 6 to 72 (default 11)\n"
	"      --once          show the input's (a file's last N) lines and exit\n"
	"  -h, --help          show this text\n"
	"  -V, --version       show the version\n"
	"Long options may be shortened while they stay unambiguous; -- ends the options.\n"
	"\n"
	"The filter field (Ctrl+L) shows only the lines that match its expression,\n"
	"in the same syntax, as it is typed, among those read in; \"invert\" shows\n"
	"those that do not. A wrong expression is marked and the filter before it\n"
	"stays. The search field (Ctrl+F or /) highlights every match in the rows\n"
	"and counts the rows kept that match; Enter or F3 selects the next older\n"
	"one, Shift+Enter or Shift+F3 the newer one, and the list holds still\n"
	"meanwhile; Escape closes it.\n"
	"\n"
	"Memory is bounded whatever the input: a line keeps at most 1 MiB (the rest\n"
	"is cut), each source keeps its newest N lines as they were read, in at\n"
	"most 64 MiB, so that a change of filter can show them again; the list\n"
	"keeps 4 KiB of each line and at most 64 MiB more of long lines for\n"
	"copying (the oldest lose theirs first).\n"
	"\n"
	"Keys: P pauses, Home selects the newest line and End the oldest, Ctrl+C\n"
	"copies the selected line (selecting it also makes it the primary\n"
	"selection, for the middle button), the arrows and page keys move the\n"
	"selection, Ctrl+Q or Ctrl+W closes.\n";

// QB_VERSION is joined to its neighbours as adjacent literals, so it has to be defined as a quoted
// string.
const char kVersion[] = "quellbrook-tail (Quellbrook) " QB_VERSION "\n";

namespace {

// Numbering starts above the range of a char, so these values cannot collide with letters such as
// 'n' or 'h', which share the same column of the option table.
enum LongOnly {
	kOnce = 256,
	kColor,
	kFont,
	kSize,
};

// The row of zeros ends the table both for getopt_long and for the loop in NameOf. Spellings that
// share a value reach the same case of the switch.
const option kLongOptions[] = {
	{"lines", required_argument, NULL, 'n'},
	{"grep", required_argument, NULL, 'e'},
	{"color", optional_argument, NULL, kColor},
	{"colour", optional_argument, NULL, kColor},
	{"font", required_argument, NULL, kFont},
	{"size", required_argument, NULL, kSize},
	{"once", no_argument, NULL, kOnce},
	{"help", no_argument, NULL, 'h'},
	{"version", no_argument, NULL, 'V'},
	{NULL, 0, NULL, 0},
};

// A leading ':' has a missing value reported apart from an unknown option.
const char kShortOptions[] = ":n:e:hV";

// The option as the user typed it: its full long name when it was given in
// the long form (abbreviated or not), else its letter.
std::string NameOf(int value, const char* typed)
{
	if (typed != NULL && strncmp(typed, "--", 2) == 0) {
		// The first row with the value wins, so a mistake in --colour is reported under the name
		// --color.
		for (const option* entry = kLongOptions; entry->name != NULL; entry++) {
			if (entry->val == value)
				return std::string("--") + entry->name;
		}
	}
	return std::string("-") + char(value);
}

bool ParseLines(const char* text, int32* lines, std::string* error)
{
	char* end = NULL;
	errno = 0;
	long long value = strtoll(text, &end, 10);
	// The whole text must be a number: "12x" leaves end at the x and is refused. An empty text
	// leaves end at its terminator as well, so it needs a test of its own. The range is checked in
	// long long, before narrowing: 4294967298 would become 2 as an int32, but is refused here.
	if (text[0] == '\0' || *end != '\0' || errno != 0 || value < kFewestLines
		|| value > kMostLines) {
		*error = "--lines takes a whole number from " + std::to_string(kFewestLines) + " to "
			+ std::to_string(kMostLines) + ", not '" + text + "'";
		return false;
	}
	*lines = int32(value);
	return true;
}

bool ParseSize(const char* text, float* size, std::string* error)
{
	char* end = NULL;
	errno = 0;
	const double value = strtod(text, &end);
	// The comparisons are written negated so that NaN fails them: strtod accepts "nan", and value
	// < kSmallestTextSize would be false for it. An infinity is refused by the upper limit.
	if (text[0] == '\0' || *end != '\0' || errno != 0 || !(value >= kSmallestTextSize)
		|| !(value <= kLargestTextSize)) {
		*error = "--size takes a number from " + std::to_string(int(kSmallestTextSize)) + " to "
			+ std::to_string(int(kLargestTextSize)) + ", not '" + text + "'";
		return false;
	}
	*size = float(value);
	return true;
}

bool ParseColor(const char* text, ColorMode* mode, std::string* error)
{
	struct Word {
		const char* word;
		ColorMode mode;
	};
	// grep's words, and the synonyms it takes.
	const Word words[] = {
		{"auto", ColorMode::kAuto}, {"tty", ColorMode::kAuto}, {"if-tty", ColorMode::kAuto},
		{"always", ColorMode::kAlways}, {"yes", ColorMode::kAlways},
		{"force", ColorMode::kAlways}, {"never", ColorMode::kNever}, {"no", ColorMode::kNever},
		{"none", ColorMode::kNever},
	};
	// getopt_long takes an optional value only when it is attached with =, so a bare --color
	// arrives here as NULL. In "--color never" the second word is an operand, not the value.
	if (text == NULL) {
		*mode = ColorMode::kAuto;
		return true;
	}
	// Words must match in full and in case: "Always" or "alw" ends in the error below, though
	// option names themselves may be shortened.
	for (const Word& word : words) {
		if (strcmp(text, word.word) == 0) {
			*mode = word.mode;
			return true;
		}
	}
	*error = std::string("--color takes always, never or auto, not '") + text + "'";
	return false;
}

}  // namespace

// Options are read first, then the operands. Values are stored as they are met, so after a false
// return *options may be partly filled. A repeated --lines, --size, --color or --font replaces the
// earlier value. --help and --version only set a flag and the scan goes on, so "--help --size=5"
// still fails on the size.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error)
{
	// getopt_long moves the operands behind the options, so it gets a copy
	// of the pointers; the strings themselves stay as they are.
	std::vector<char*> arguments;
	for (int i = 0; i < argc; i++)
		arguments.push_back(const_cast<char*>(argv[i]));
	// Keeps the convention that argv[argc] is NULL; argc does not count this entry.
	arguments.push_back(NULL);
	char** list = arguments.data();

	// Silences getopt_long's own messages on standard error; the wording goes back through error
	// instead.
	opterr = 0;
	// 0 starts the scan afresh, whatever scanned before.
	optind = 0;
	int value;
	while ((value = getopt_long(argc, list, kShortOptions, kLongOptions, NULL)) != -1) {
		// Serves only the error messages. For an option that fills an element of its own, such as
		// --once=1, optind has already moved past it, so the text as typed stands one before. The
		// bounds keep the index inside the arguments.
		const char* typed = optind > 0 && optind <= argc ? list[optind - 1] : NULL;
		switch (value) {
			case 'n':
				if (!ParseLines(optarg, &options->lines, error))
					return false;
				break;
			case 'e':
				// The flag is tested and not the text, since an empty expression is accepted and
				// would otherwise look like none given.
				if (options->hasGrep) {
					*error = "--grep can be given once; join the expressions with |";
					return false;
				}
				options->grep = optarg;
				options->hasGrep = true;
				break;
			case kColor:
				if (!ParseColor(optarg, &options->color, error))
					return false;
				break;
			case kFont:
				// An empty family in Options means the default font, so an empty value would be
				// taken silently as no choice at all.
				if (optarg[0] == '\0') {
					*error = "--font needs a family's name";
					return false;
				}
				options->fontFamily = optarg;
				break;
			case kSize:
				if (!ParseSize(optarg, &options->textSize, error))
					return false;
				break;
			case kOnce:
				options->once = true;
				break;
			case 'h':
				options->help = true;
				break;
			case 'V':
				options->version = true;
				break;
			// optopt holds the table value of the option that lacks its value: a final --font
			// gives kFont, which NameOf turns back into "--font".
			case ':':
				*error = NameOf(optopt, typed) + " needs a value";
				return false;
			default:
				// A long option given a value it does not take names itself in
				// optopt; an unknown long one leaves it 0.
				if (optopt != 0 && typed != NULL && strncmp(typed, "--", 2) == 0) {
					*error = NameOf(optopt, typed) + " takes no value";
				} else if (optopt != 0) {
					*error = std::string("unknown option '-") + char(optopt) + "'";
				} else {
					*error = std::string("unknown option '") + (typed != NULL ? typed : "")
						+ "'";
				}
				return false;
		}
	}

	bool standardInput = false;
	// What stands from optind on is an operand, including whatever followed --, so "-- -x" names a
	// file called -x.
	for (int i = optind; i < argc; i++) {
		const std::string path = list[i];
		if (path == "-") {
			// Only - is refused a second time; an ordinary path given twice is entered twice.
			if (standardInput) {
				*error = "standard input (-) can be given once";
				return false;
			}
			standardInput = true;
		}
		options->paths.push_back(path);
	}
	if (options->paths.empty())
		options->paths.push_back("-");
	return true;
}

}  // namespace tail
