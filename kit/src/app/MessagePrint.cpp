// SPDX-License-Identifier: MIT
// BMessage::PrintToStream: the readable dump of a message.
#include <Message.h>

#include "app/MessageFields.h"

#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Builds a readable dump of a message in one string, then writes it to standard output.
// AppendWhat() makes the heading, and AppendFields() lays out a row for each field and calls
// AppendValue() for the values in it. A nested message leads AppendValue() back into
// AppendFields() with a larger indent, so the recursion follows the nesting. The helpers append to
// the same string and keep no state of their own. The format attribute lets the compiler check
// arguments against the format.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendFormat(std::string& out, const char* format, ...)
{
	char buffer[256];
	va_list args;
	va_start(args, format);
	int length = vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	// vsnprintf returns the length the full text would have had, so a longer text is cut to the
	// 255 characters that fit before the terminator. A negative result, an error, appends nothing.
	if (length > 0)
		out.append(buffer, length < (int)sizeof(buffer) ? length : (int)sizeof(buffer) - 1);
}

bool IsPrintableCode(uint32 code)
{
	// Looks at the four bytes from the highest down; one outside space to tilde makes the whole
	// code print as a number.
	for (int shift = 24; shift >= 0; shift -= 8) {
		unsigned char c = (code >> shift) & 0xff;
		if (c < 0x20 || c > 0x7e)
			return false;
	}
	return true;
}

// 'abcd', or the number when the code is not four printable characters.
void AppendCode(std::string& out, uint32 code)
{
	if (IsPrintableCode(code)) {
		AppendFormat(out, "'%c%c%c%c'", (char)(code >> 24), (char)(code >> 16),
			(char)(code >> 8), (char)code);
	} else {
		AppendFormat(out, "0x%08" PRIx32, code);
	}
}

void AppendWhat(std::string& out, uint32 what)
{
	out += "what = ";
	AppendCode(out, what);
	// 0x41424344 gives "what = 'ABCD' (0x41424344, 1094861636)". A code of 5 is already shown in
	// hex by AppendCode, so only the decimal follows: "what = 0x00000005 (5)".
	if (IsPrintableCode(what))
		AppendFormat(out, " (0x%08" PRIx32 ", %" PRIu32 ")", what, what);
	else
		AppendFormat(out, " (%" PRIu32 ")", what);
}

const char* TypeName(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE: return "bool";
		case B_INT8_TYPE: return "int8";
		case B_UINT8_TYPE: return "uint8";
		case B_INT16_TYPE: return "int16";
		case B_UINT16_TYPE: return "uint16";
		case B_INT32_TYPE: return "int32";
		case B_UINT32_TYPE: return "uint32";
		case B_INT64_TYPE: return "int64";
		case B_UINT64_TYPE: return "uint64";
		case B_FLOAT_TYPE: return "float";
		case B_DOUBLE_TYPE: return "double";
		case B_POINTER_TYPE: return "pointer";
		case B_POINT_TYPE: return "point";
		case B_RECT_TYPE: return "rect";
		case B_STRING_TYPE: return "string";
		case B_MESSAGE_TYPE: return "message";
		case B_MESSENGER_TYPE: return "messenger";
		default: return "?";
	}
}

void AppendQuoted(std::string& out, const std::string& text)
{
	out += '"';
	// The unsigned type matters: as negative chars, bytes from 0x80 up would pass the test for
	// control characters. This way UTF-8 text goes out unchanged, while a byte such as 0x1b
	// becomes \x1b.
	for (unsigned char c : text) {
		switch (c) {
			case '"': out += "\\\""; break;
			case '\\': out += "\\\\"; break;
			case '\n': out += "\\n"; break;
			case '\t': out += "\\t"; break;
			case '\r': out += "\\r"; break;
			default:
				if (c < 0x20 || c == 0x7f)
					AppendFormat(out, "\\x%02x", c);
				else
					out += (char)c;
				break;
		}
	}
	out += '"';
}

}

namespace qb {

// The two functions call each other, once for each level of nested messages.
struct MessagePrinter {
	static void AppendValue(std::string& out, type_code type, const BMessage::Value& value,
		int indent);
	// The fields, one a line, each line indented by indent spaces.
	static void AppendFields(std::string& out, const BMessage& message, int indent);
};

// One value; a nested message also appends its fields on the lines after.
void MessagePrinter::AppendValue(std::string& out, type_code type, const BMessage::Value& value,
	int indent)
{
	switch (type) {
		case B_BOOL_TYPE: out += value.As<bool>() ? "true" : "false"; break;
		case B_INT8_TYPE: AppendFormat(out, "%d", (int)value.As<int8>()); break;
		case B_UINT8_TYPE: AppendFormat(out, "%u", (unsigned)value.As<uint8>()); break;
		case B_INT16_TYPE: AppendFormat(out, "%d", (int)value.As<int16>()); break;
		case B_UINT16_TYPE: AppendFormat(out, "%u", (unsigned)value.As<uint16>()); break;
		case B_INT32_TYPE: AppendFormat(out, "%" PRId32, value.As<int32>()); break;
		case B_UINT32_TYPE: AppendFormat(out, "%" PRIu32, value.As<uint32>()); break;
		case B_INT64_TYPE: AppendFormat(out, "%" PRId64, value.As<int64>()); break;
		case B_UINT64_TYPE: AppendFormat(out, "%" PRIu64, value.As<uint64>()); break;
		// Seven digits hide the noise of widening to double: 0.1f prints as 0.1, where 15 digits
		// would show 0.100000001490116.
		case B_FLOAT_TYPE: AppendFormat(out, "%.7g", (double)value.As<float>()); break;
		case B_DOUBLE_TYPE: AppendFormat(out, "%.15g", value.As<double>()); break;
		case B_POINTER_TYPE: {
			const void* pointer = value.As<const void*>();
			if (pointer == NULL)
				out += "NULL";
			else
				AppendFormat(out, "0x%" PRIxPTR, (uintptr_t)pointer);
			break;
		}
		case B_POINT_TYPE: {
			BPoint point = value.As<BPoint>();
			AppendFormat(out, "BPoint(x: %g, y: %g)", point.x, point.y);
			break;
		}
		case B_RECT_TYPE: {
			BRect rect = value.As<BRect>();
			AppendFormat(out, "BRect(l: %g, t: %g, r: %g, b: %g)", rect.left, rect.top,
				rect.right, rect.bottom);
			break;
		}
		case B_STRING_TYPE: AppendQuoted(out, value.text); break;
		case B_MESSAGE_TYPE:
			AppendWhat(out, value.message->what);
			out += '\n';
			AppendFields(out, *value.message, indent + 4);
			// Returns past the final newline, because the heading and each nested field have
			// already ended their own lines.
			return;
		case B_MESSENGER_TYPE:
			out += value.messenger.IsValid() ? "BMessenger(valid)" : "BMessenger(invalid)";
			break;
	}
	out += '\n';
}

void MessagePrinter::AppendFields(std::string& out, const BMessage& message, int indent)
{
	// A first pass finds the longest name, so that the types and values line up below each other.
	size_t nameWidth = 0;
	for (const BMessage::Field& field : message.fFields)
		nameWidth = field.name.size() > nameWidth ? field.name.size() : nameWidth;

	for (const BMessage::Field& field : message.fFields) {
		// name, type, code, then the values in one column.
		size_t start = out.size();
		out.append(indent, ' ');
		AppendFormat(out, "%-*s  %-9s ", (int)nameWidth, field.name.c_str(), TypeName(field.type));
		AppendCode(out, field.type);
		out += "  ";
		// Measured from the text just written, so it holds for short and long codes alike. With
		// indent 4, a longest name of 4 and a quoted code it is 4 + 4 + 2 + 9 + 1 + 6 + 2 = 28,
		// and the second and later values start after 28 spaces.
		size_t valueColumn = out.size() - start;
		int32 count = field.Count();
		for (int32 index = 0; index < count; index++) {
			if (index > 0)
				out.append(valueColumn, ' ');
			if (count > 1)
				AppendFormat(out, "[%" PRId32 "] ", index);
			AppendValue(out, field.type, field.At(index), indent);
		}
	}
}

}

void BMessage::PrintToStream() const
{
	std::string out = "BMessage: ";
	AppendWhat(out, what);
	out += '\n';
	qb::MessagePrinter::AppendFields(out, *this, 4);
	// One write, so dumps from several threads do not interleave.
	fwrite(out.data(), 1, out.size(), stdout);
	fflush(stdout);
}
