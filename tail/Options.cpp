// SPDX-License-Identifier: MIT
#include "Options.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace tail {

const char kUsage[] =
	"Usage: quellbrook-tail [options] [FILE]\n"
	"Shows the lines of FILE, or of standard input when FILE is absent or -, live,\n"
	"newest on top. A file starts from its last N lines and is followed as tail -F\n"
	"does: new lines appear as they are written; a file cut short is read again\n"
	"from its start; one moved away or removed is read to its end and the next\n"
	"file to take its name from its start; a FILE that does not exist yet is\n"
	"waited for. What happens to the file is said in the list (tinted blue) and on\n"
	"standard error. A last line without its newline shows after a tenth of a\n"
	"second and is completed in its row.\n"
	"\n"
	"  --lines N      keep the newest N lines, 2 to 1000000 (default 10000)\n"
	"  --grep REGEX   only lines matching the extended regular expression enter;\n"
	"                 a line the expression cannot decide quickly counts as\n"
	"                 filtered out, and a line is judged once it has ended\n"
	"  --once         show the input's (a file's last N) lines and exit\n"
	"  --help         show this text\n"
	"\n"
	"Memory is bounded whatever the input: a line keeps at most 1 MiB (the rest\n"
	"is cut), the list keeps 4 KiB of each line and at most 64 MiB more of long\n"
	"lines for copying (the oldest lose theirs first), and the lines waiting to\n"
	"enter take at most 64 MiB (the oldest are dropped).\n"
	"\n"
	"Keys: P pauses, Home goes back to the newest line, Ctrl+C copies the\n"
	"selected line, the arrows and page keys move the selection.\n";

namespace {

bool ParseLines(const char* text, int32* lines, std::string* error)
{
	char* end = NULL;
	errno = 0;
	long long value = strtoll(text, &end, 10);
	if (text[0] == '\0' || *end != '\0' || errno != 0 || value < kFewestLines
		|| value > kMostLines) {
		*error = "--lines takes a whole number from " + std::to_string(kFewestLines) + " to "
			+ std::to_string(kMostLines) + ", not '" + text + "'";
		return false;
	}
	*lines = int32(value);
	return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error)
{
	bool pathSeen = false;
	bool optionsEnded = false;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i];
		if (optionsEnded || argument == "-" || argument.compare(0, 1, "-") != 0) {
			if (pathSeen) {
				*error = "only one FILE can be shown, '" + options->path + "' and '" + argument
					+ "' were given";
				return false;
			}
			options->path = argument;
			pathSeen = true;
			continue;
		}
		if (argument == "--") {
			optionsEnded = true;
			continue;
		}
		std::string name = argument;
		std::string value;
		bool hasValue = false;
		size_t equals = argument.find('=');
		if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
			name = argument.substr(0, equals);
			value = argument.substr(equals + 1);
			hasValue = true;
		}
		const bool takesValue = name == "--lines" || name == "--grep";
		if (takesValue && !hasValue) {
			if (i + 1 >= argc) {
				*error = name + " needs a value";
				return false;
			}
			value = argv[++i];
			hasValue = true;
		} else if (!takesValue && hasValue) {
			*error = name + " takes no value";
			return false;
		}

		if (name == "--lines") {
			if (!ParseLines(value.c_str(), &options->lines, error))
				return false;
		} else if (name == "--grep") {
			if (options->hasGrep) {
				*error = "--grep can be given once; join the expressions with |";
				return false;
			}
			options->grep = value;
			options->hasGrep = true;
		} else if (name == "--once") {
			options->once = true;
		} else if (name == "--help" || name == "-h") {
			options->help = true;
		} else {
			*error = "unknown option '" + argument + "'";
			return false;
		}
	}
	return true;
}

}  // namespace tail
