// SPDX-License-Identifier: MIT
// Reads the demonstration's message dump: the messages its top view printed,
// in order, each with its fields.
#ifndef QB_DEMO_DUMP_H
#define QB_DEMO_DUMP_H

#include <string>
#include <vector>

namespace qb {
namespace e2e {

struct DumpedMessage {
	std::string code;  // "adde", or the number as printed when not four characters
	struct Field {
		std::string name;
		std::string type;
		std::string value;
	};
	std::vector<Field> fields;

	// The field's value as printed; empty when there is no such field.
	std::string ValueOf(const std::string& name) const;
};

std::vector<DumpedMessage> ParseDump(const std::string& output);

// How many messages of the code the dump holds, from index start on.
int CountOf(const std::vector<DumpedMessage>& messages, const std::string& code,
	size_t start = 0);
// The index of the last message of the code; -1 when there is none.
int LastIndexOf(const std::vector<DumpedMessage>& messages, const std::string& code);

}  // namespace e2e
}  // namespace qb

#endif
