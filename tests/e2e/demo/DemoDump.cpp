// SPDX-License-Identifier: MIT
#include "DemoDump.h"

#include <sstream>

namespace qb {
namespace e2e {

namespace {

// Turns printed message text into a list of messages in printed order, which the lookups then
// search by code. A header line starts a message and the indented lines after it become its
// fields; other lines are skipped, so unrelated output may be mixed in.
const std::string kHeader = "BMessage: what = ";

// 'adde' (0x61646465, ...) gives adde; a code printed as a number stays as it is.
std::string CodeOf(const std::string& what)
{
	if (what.size() >= 6 && what[0] == '\'' && what[5] == '\'')
		return what.substr(1, 4);
	// With no space, find gives npos and substr keeps the whole text.
	return what.substr(0, what.find(' '));
}

}  // namespace

std::string DumpedMessage::ValueOf(const std::string& name) const
{
	for (const Field& field : fields) {
		// With duplicate names the first field wins.
		if (field.name == name)
			return field.value;
	}
	return std::string();
}

std::vector<DumpedMessage> ParseDump(const std::string& output)
{
	std::vector<DumpedMessage> messages;
	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line)) {
		if (line.compare(0, kHeader.size(), kHeader) == 0) {
			DumpedMessage message;
			message.code = CodeOf(line.substr(kHeader.size()));
			messages.push_back(message);
			continue;
		}
		// A field: "    name  type 'CODE'  value", indented under its message.
		if (messages.empty() || line.compare(0, 4, "    ") != 0)
			continue;
		std::istringstream words(line);
		DumpedMessage::Field field;
		std::string typeCode;
		if (!(words >> field.name >> field.type >> typeCode))
			continue;
		// The rest of the line is the value, inner spaces included; with nothing left it stays
		// empty.
		std::getline(words >> std::ws, field.value);
		messages.back().fields.push_back(field);
	}
	return messages;
}

int CountOf(const std::vector<DumpedMessage>& messages, const std::string& code, size_t start)
{
	int count = 0;
	for (size_t i = start; i < messages.size(); i++)
		count += messages[i].code == code ? 1 : 0;
	return count;
}

int LastIndexOf(const std::vector<DumpedMessage>& messages, const std::string& code)
{
	// Counts down from size and reads i - 1, because an unsigned index could not go below zero to
	// end the loop.
	for (size_t i = messages.size(); i > 0; i--) {
		if (messages[i - 1].code == code)
			return int(i - 1);
	}
	return -1;
}

}  // namespace e2e
}  // namespace qb
