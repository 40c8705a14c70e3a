// SPDX-License-Identifier: MIT
// Messages against a model of their fields: a stream of adds, finds, replaces,
// removals, renames, copies and prints, values found in the message added back
// to it and the message added to itself. After every step each field, its type
// and every value must read back as the model holds them.
#include "FuzzInput.h"

#include <Message.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Turns the fuzzer's bytes into up to 64 operations, each applied to a real BMessage and to a
// plain Model, with the returned status checked against what the model predicts. After each
// operation both sides are rendered as text by the two Describe overloads and compared, so a
// difference in order, type, count or bytes shows. A mismatch goes through Expect to Fail, which
// aborts so that the fuzzer records the input. A change to what an operation does to the message
// needs the same change in the model, or the next comparison fails.
const char* const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "be:value", "",
	"a name longer than a short string's room"};

// The types a field can hold, with the bytes a fixed-size one takes.
struct TypeInfo {
	type_code code;
	// Zero means the type has no fixed size to check, not that its values are empty.
	size_t size;
};
// The order matters: the typed add and replace steps pick from the first fifteen entries,
// B_BOOL_TYPE to B_STRING_TYPE, which are the ones AddTyped and ReplaceTyped handle. A type put
// before the string would push the string out of their reach.
const TypeInfo kTypes[] = {
	{B_BOOL_TYPE, sizeof(bool)}, {B_INT8_TYPE, 1}, {B_UINT8_TYPE, 1}, {B_INT16_TYPE, 2},
	{B_UINT16_TYPE, 2}, {B_INT32_TYPE, 4}, {B_UINT32_TYPE, 4}, {B_INT64_TYPE, 8},
	{B_UINT64_TYPE, 8}, {B_FLOAT_TYPE, 4}, {B_DOUBLE_TYPE, 8}, {B_POINTER_TYPE, sizeof(void*)},
	{B_POINT_TYPE, sizeof(BPoint)}, {B_RECT_TYPE, sizeof(BRect)}, {B_STRING_TYPE, 0},
	{B_RAW_TYPE, 0}, {B_MIME_TYPE, 0}, {B_MESSAGE_TYPE, 0}, {B_MESSENGER_TYPE, 0},
	{B_ANY_TYPE, 0},
};

size_t FixedSize(type_code type)
{
	for (const TypeInfo& info : kTypes) {
		if (info.code == type)
			return info.size;
	}
	return 0;
}

// These two have their own Add and Find calls; the model expects AddData to refuse them with
// B_BAD_TYPE.
bool IsObject(type_code type)
{
	return type == B_MESSAGE_TYPE || type == B_MESSENGER_TYPE;
}

// What a value reads back as: FindData's bytes (a string's with its NUL), the
// description of a nested message, nothing for a messenger.
struct ModelField {
	std::string name;
	type_code type;
	// Never empty between steps: removing a field's last value removes the field too.
	std::vector<std::string> values;
};

struct Model {
	// Matches the what of a default-constructed message, since the first Verify already compares
	// it.
	uint32 what = 0;
	// Kept in the order the names were first added, because Describe compares it with the order in
	// which GetInfo lists the message's fields.
	std::vector<ModelField> fields;

	// Names are unique, so the first match is the only one. The pointer leads into the vector and
	// is stale once a field is added or erased.
	ModelField* Find(const std::string& name)
	{
		for (ModelField& field : fields) {
			if (field.name == name)
				return &field;
		}
		return NULL;
	}
};

void Fail(const char* what, const std::string& detail = std::string())
{
	fprintf(stderr, "message model mismatch: %s %s\n", what, detail.c_str());
	abort();
}

void Expect(bool condition, const char* what, const std::string& detail = std::string())
{
	if (!condition)
		Fail(what, detail);
}

// The semicolon ends the number, so 1 followed by 23 gives "1;23;" and cannot be read as 12
// followed by 3.
void AppendNumber(std::string& out, uint64 value)
{
	out += std::to_string(value);
	out += ';';
}

// One format for a message and for a model, so nested messages compare as text.
std::string Describe(const BMessage& message);

std::string DescribeValue(const BMessage& message, const char* name, type_code type, int32 index)
{
	if (type == B_MESSAGE_TYPE) {
		// A nested message is compared by its full description, which recurses through Describe to
		// whatever depth the messages are nested.
		BMessage nested;
		Expect(message.FindMessage(name, index, &nested) == B_OK, "FindMessage", name);
		return Describe(nested);
	}
	if (type == B_MESSENGER_TYPE) {
		BMessenger messenger;
		Expect(message.FindMessenger(name, index, &messenger) == B_OK, "FindMessenger", name);
		// The messengers added here are all default-constructed, so one that reads back as valid
		// is a mismatch. There are no bytes to compare, hence the empty string.
		Expect(!messenger.IsValid(), "messenger valid", name);
		return std::string();
	}
	const void* data = NULL;
	// Starts negative so that a FindData that reports success without setting the size fails the
	// check below.
	ssize_t size = -1;
	Expect(message.FindData(name, type, index, &data, &size) == B_OK, "FindData", name);
	Expect(size >= 0, "FindData size", name);
	return std::string((const char*)data, (size_t)size);
}

std::string Describe(const BMessage& message)
{
	std::string out;
	AppendNumber(out, message.what);
	const int32 count = message.CountNames(B_ANY_TYPE);
	AppendNumber(out, (uint64)count);
	for (int32 i = 0; i < count; i++) {
		char* name = NULL;
		type_code type = 0;
		int32 values = 0;
		Expect(message.GetInfo(B_ANY_TYPE, i, &name, &type, &values) == B_OK, "GetInfo");
		out += name;
		out += ';';
		AppendNumber(out, type);
		AppendNumber(out, (uint64)values);
		for (int32 index = 0; index < values; index++) {
			std::string value = DescribeValue(message, name, type, index);
			// The length goes before the bytes, so a value that itself holds semicolons or digits
			// cannot pass for the structure around it.
			AppendNumber(out, value.size());
			out += value;
		}
	}
	return out;
}

// Must write the same text, piece by piece, as the overload for BMessage; a change to one format
// needs the same change in the other.
std::string Describe(const Model& model)
{
	std::string out;
	AppendNumber(out, model.what);
	AppendNumber(out, model.fields.size());
	for (const ModelField& field : model.fields) {
		out += field.name;
		out += ';';
		AppendNumber(out, field.type);
		AppendNumber(out, field.values.size());
		for (const std::string& value : field.values) {
			AppendNumber(out, value.size());
			out += value;
		}
	}
	return out;
}

// The whole message against the model, and the errors past each field's end.
void Verify(const BMessage& message, const Model& model)
{
	Expect(Describe(message) == Describe(model), "contents");
	Expect(message.IsEmpty() == model.fields.empty(), "IsEmpty");
	for (const ModelField& field : model.fields) {
		const char* name = field.name.c_str();
		type_code type = 0;
		int32 count = 0;
		Expect(message.GetInfo(name, &type, &count) == B_OK, "GetInfo by name", field.name);
		const void* data = NULL;
		ssize_t size = 0;
		// The valid indexes are 0 to count - 1, so count is the first one past the end.
		Expect(message.FindData(name, field.type, count, &data, &size) == B_BAD_INDEX,
			"FindData past the end", field.name);
		Expect(message.FindData(name, field.type, -1, &data, &size) == B_BAD_INDEX,
			"FindData before the start", field.name);
	}
	Expect(message.GetInfo(B_ANY_TYPE, (int32)model.fields.size(), NULL, NULL) == B_BAD_INDEX,
		"GetInfo past the last field");
}

// The bytes a value of type is stored as when handed raw bytes: a string ends
// at its first NUL, a bool is true or false.
std::string Stored(type_code type, const std::string& bytes)
{
	// Building from c_str() stops at the first NUL, and one NUL is put back: the four bytes a, b,
	// NUL, c are stored as the three bytes a, b, NUL.
	if (type == B_STRING_TYPE)
		return std::string(bytes.c_str()) + '\0';
	// Reads the first byte, so the value must not be empty: the AddData step checks the size
	// first, and TypedStored pads.
	if (type == B_BOOL_TYPE)
		return std::string(1, bytes[0] != 0 ? 1 : 0);
	return bytes;
}

// What Add of a value (already as stored) does to the model.
status_t ModelAdd(Model& model, const std::string& name, type_code type, const std::string& value)
{
	ModelField* field = model.Find(name);
	if (field == NULL) {
		model.fields.push_back(ModelField{name, type, {value}});
		return B_OK;
	}
	// A name holds values of one type; a mismatch leaves the model as it was.
	if (field->type != type)
		return B_BAD_TYPE;
	field->values.push_back(value);
	return B_OK;
}

// Finds the model's value at index, checking the status Find would give.
status_t ModelFind(Model& model, const std::string& name, type_code type, int32 index,
	ModelField** found)
{
	// The order of the checks decides the status when several things are wrong: name first, then
	// type, then index. found is set only on success.
	ModelField* field = model.Find(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	*found = field;
	return B_OK;
}

status_t AddTyped(BMessage& message, const char* name, type_code type, const std::string& bytes)
{
	union {
		bool b;
		int8 i8;
		uint8 u8;
		int16 i16;
		uint16 u16;
		int32 i32;
		uint32 u32;
		int64 i64;
		uint64 u64;
		float f;
		double d;
		const void* p;
		unsigned char raw[sizeof(BRect)];
	} value;
	// Input shorter than the type leaves the rest zero, and input longer than the union is cut.
	// TypedStored must predict the same bytes.
	memset(&value, 0, sizeof(value));
	memcpy(value.raw, bytes.data(), bytes.size() < sizeof(value) ? bytes.size() : sizeof(value));
	switch (type) {
		// Tests the raw byte instead of reading the bool member, since a byte other than 0 or 1 is
		// not a valid bool.
		case B_BOOL_TYPE: return message.AddBool(name, value.raw[0] != 0);
		case B_INT8_TYPE: return message.AddInt8(name, value.i8);
		case B_UINT8_TYPE: return message.AddUInt8(name, value.u8);
		case B_INT16_TYPE: return message.AddInt16(name, value.i16);
		case B_UINT16_TYPE: return message.AddUInt16(name, value.u16);
		case B_INT32_TYPE: return message.AddInt32(name, value.i32);
		case B_UINT32_TYPE: return message.AddUInt32(name, value.u32);
		case B_INT64_TYPE: return message.AddInt64(name, value.i64);
		case B_UINT64_TYPE: return message.AddUInt64(name, value.u64);
		case B_FLOAT_TYPE: return message.AddFloat(name, value.f);
		case B_DOUBLE_TYPE: return message.AddDouble(name, value.d);
		case B_POINTER_TYPE: return message.AddPointer(name, value.p);
		case B_POINT_TYPE: {
			BPoint point;
			memcpy(&point, value.raw, sizeof(point));
			return message.AddPoint(name, point);
		}
		case B_RECT_TYPE: {
			BRect rect;
			memcpy(&rect, value.raw, sizeof(rect));
			return message.AddRect(name, rect);
		}
		default: return message.AddString(name, bytes.c_str());
	}
}

status_t ReplaceTyped(BMessage& message, const char* name, int32 index, type_code type,
	const std::string& bytes)
{
	// Holds only the signed integers; the unsigned cases cast them, which keeps the same bits.
	union {
		int8 i8;
		int16 i16;
		int32 i32;
		int64 i64;
		float f;
		double d;
		unsigned char raw[sizeof(BRect)];
	} value;
	memset(&value, 0, sizeof(value));
	memcpy(value.raw, bytes.data(), bytes.size() < sizeof(value) ? bytes.size() : sizeof(value));
	switch (type) {
		case B_BOOL_TYPE: return message.ReplaceBool(name, index, value.raw[0] != 0);
		case B_INT8_TYPE: return message.ReplaceInt8(name, index, value.i8);
		case B_UINT8_TYPE: return message.ReplaceUInt8(name, index, (uint8)value.i8);
		case B_INT16_TYPE: return message.ReplaceInt16(name, index, value.i16);
		case B_UINT16_TYPE: return message.ReplaceUInt16(name, index, (uint16)value.i16);
		case B_INT32_TYPE: return message.ReplaceInt32(name, index, value.i32);
		case B_UINT32_TYPE: return message.ReplaceUInt32(name, index, (uint32)value.i32);
		case B_INT64_TYPE: return message.ReplaceInt64(name, index, value.i64);
		case B_UINT64_TYPE: return message.ReplaceUInt64(name, index, (uint64)value.i64);
		case B_FLOAT_TYPE: return message.ReplaceFloat(name, index, value.f);
		case B_DOUBLE_TYPE: return message.ReplaceDouble(name, index, value.d);
		case B_POINTER_TYPE: {
			const void* pointer;
			memcpy(&pointer, value.raw, sizeof(pointer));
			return message.ReplacePointer(name, index, pointer);
		}
		case B_POINT_TYPE: {
			BPoint point;
			memcpy(&point, value.raw, sizeof(point));
			return message.ReplacePoint(name, index, point);
		}
		case B_RECT_TYPE: {
			BRect rect;
			memcpy(&rect, value.raw, sizeof(rect));
			return message.ReplaceRect(name, index, rect);
		}
		default: return message.ReplaceString(name, index, bytes.c_str());
	}
}

// The bytes a typed Add or Replace stores for the given input bytes.
std::string TypedStored(type_code type, const std::string& bytes)
{
	const size_t size = FixedSize(type);
	// Of the types the typed steps use, only the string has no fixed size.
	if (size == 0)
		return Stored(B_STRING_TYPE, bytes);
	// Pads to the same length as the unions in AddTyped and ReplaceTyped, then cuts to the type's
	// size: the bytes 1, 2 for a B_INT32_TYPE become 1, 2, 0, 0, and forty bytes for a
	// B_INT16_TYPE keep the first two.
	std::string value(sizeof(BRect), '\0');
	memcpy(&value[0], bytes.data(), bytes.size() < value.size() ? bytes.size() : value.size());
	value.resize(size);
	return Stored(type, value);
}

// Each copy of the message into itself doubles it: past this, no more.
const size_t kSelfCopyLimit = 1 << 14;

// The position is the value decoded from the input: with seventeen operations, a byte of 20 gives
// 20 % 17 = 3, kAddFoundString. Inserting or reordering entries changes what saved inputs do.
enum Operation {
	kAddData,
	kAddTyped,
	kAddFound,
	kAddFoundString,
	kAddSelf,
	kAddNested,
	kAddMessenger,
	kReplaceTyped,
	kReplaceWithSelf,
	kRemoveData,
	kRemoveName,
	kRename,
	kMakeEmpty,
	kCopy,
	kAssignToItself,
	kSetWhat,
	kPrint,
	kOperationCount
};

// Reads an operation and a name, then whatever that operation needs. The model changes only when
// the expected status is B_OK.
void Step(FuzzInput& input, BMessage& message, Model& model)
{
	const Operation operation = (Operation)input.Choice(kOperationCount);
	// With just twelve names, steps often hit a field that already exists, which is what reaches
	// type conflicts, later indexes and renames onto a used name.
	const std::string name = kNames[input.Choice(sizeof(kNames) / sizeof(kNames[0]))];
	switch (operation) {
		case kAddData: {
			const type_code type = kTypes[input.Choice(sizeof(kTypes) / sizeof(kTypes[0]))].code;
			const std::string bytes = input.Bytes(40);
			const status_t status = message.AddData(name.c_str(), type, bytes.data(),
				(ssize_t)bytes.size());
			// A refused type comes before a wrong size, and both come before a conflict with the
			// field's own type. Three bytes for a B_INT32_TYPE expect B_BAD_VALUE whatever the
			// name holds.
			status_t expected;
			if (IsObject(type) || type == B_ANY_TYPE)
				expected = B_BAD_TYPE;
			else if (FixedSize(type) != 0 && bytes.size() != FixedSize(type))
				expected = B_BAD_VALUE;
			else
				expected = ModelAdd(model, name, type, Stored(type, bytes));
			Expect(status == expected, "AddData status", name);
			break;
		}
		case kAddTyped: {
			// The fixed-size types and strings.
			const type_code type = kTypes[input.Choice(15)].code;
			const std::string bytes = input.Bytes(40);
			const status_t status = AddTyped(message, name.c_str(), type, bytes);
			Expect(status == ModelAdd(model, name, type, TypedStored(type, bytes)), "Add status",
				name);
			break;
		}
		case kAddFound:
		case kAddFoundString: {
			// A value that points into the message, added back under any name.
			const int32 index = input.Choice(4);
			const std::string into = kNames[input.Choice(sizeof(kNames) / sizeof(kNames[0]))];
			ModelField* field = NULL;
			const type_code type = operation == kAddFound ? B_ANY_TYPE : B_STRING_TYPE;
			// Nothing to find means nothing to add back, and a message or messenger cannot go in
			// through AddData. field is set by the time its type is read, as ModelFind has
			// succeeded.
			if (ModelFind(model, name, type, index, &field) != B_OK || IsObject(field->type))
				break;
			// Copied out because ModelAdd may grow the vectors that field points into, which would
			// leave it dangling.
			const std::string value = field->values[index];
			const type_code found = field->type;
			status_t status;
			if (operation == kAddFound) {
				const void* data = NULL;
				ssize_t size = 0;
				Expect(message.FindData(name.c_str(), B_ANY_TYPE, index, &data, &size) == B_OK,
					"FindData", name);
				// data points at the message's own storage, so the add must keep the source bytes
				// intact while that storage grows, even when both names are the same.
				status = message.AddData(into.c_str(), found, data, size);
			} else {
				const char* text = NULL;
				Expect(message.FindString(name.c_str(), index, &text) == B_OK, "FindString", name);
				status = message.AddString(into.c_str(), text);
			}
			Expect(status == ModelAdd(model, into, found, value), "Add found status", into);
			break;
		}
		case kAddSelf: {
			// Taken before the add: the nested copy must show the message as it was, without the
			// new value.
			const std::string before = Describe(model);
			// A description of 10,000 characters is still let through and grows past 20,000 when
			// the add succeeds; the next self-add is then skipped.
			if (before.size() > kSelfCopyLimit)
				break;
			Expect(message.AddMessage(name.c_str(), &message)
					== ModelAdd(model, name, B_MESSAGE_TYPE, before),
				"AddMessage itself", name);
			break;
		}
		case kAddNested: {
			BMessage nested(input.Value<uint32>());
			Model nestedModel;
			nestedModel.what = nested.what;
			const int32 number = input.Value<int32>();
			nested.AddInt32("n", number);
			// The number's bytes in the machine's own order, as FindData hands them back.
			ModelAdd(nestedModel, "n", B_INT32_TYPE, std::string((const char*)&number, 4));
			Expect(message.AddMessage(name.c_str(), &nested)
					== ModelAdd(model, name, B_MESSAGE_TYPE, Describe(nestedModel)),
				"AddMessage", name);
			break;
		}
		case kAddMessenger:
			Expect(message.AddMessenger(name.c_str(), BMessenger())
					== ModelAdd(model, name, B_MESSENGER_TYPE, std::string()),
				"AddMessenger", name);
			break;
		case kReplaceTyped: {
			const type_code type = kTypes[input.Choice(15)].code;
			// Gives -1 to 3, so indexes before the start and past the end are tried too.
			const int32 index = (int32)input.Choice(5) - 1;
			const std::string bytes = input.Bytes(40);
			ModelField* field = NULL;
			const status_t expected = ModelFind(model, name, type, index, &field);
			Expect(ReplaceTyped(message, name.c_str(), index, type, bytes) == expected,
				"Replace status", name);
			if (expected == B_OK)
				field->values[index] = TypedStored(type, bytes);
			break;
		}
		case kReplaceWithSelf: {
			const int32 index = input.Choice(3);
			ModelField* field = NULL;
			const status_t expected = ModelFind(model, name, B_MESSAGE_TYPE, index, &field);
			// Includes the value about to be replaced, since the message is copied as it stands
			// before the call.
			const std::string before = Describe(model);
			if (before.size() > kSelfCopyLimit)
				break;
			Expect(message.ReplaceMessage(name.c_str(), index, &message) == expected,
				"ReplaceMessage itself", name);
			if (expected == B_OK)
				field->values[index] = before;
			break;
		}
		case kRemoveData: {
			const int32 index = (int32)input.Choice(5) - 1;
			ModelField* field = NULL;
			const status_t expected = ModelFind(model, name, B_ANY_TYPE, index, &field);
			Expect(message.RemoveData(name.c_str(), index) == expected, "RemoveData", name);
			if (expected == B_OK) {
				field->values.erase(field->values.begin() + index);
				// Removing the last value drops the whole field, so its name is then not found and
				// the fields after it move up one.
				if (field->values.empty())
					model.fields.erase(model.fields.begin() + (field - model.fields.data()));
			}
			break;
		}
		case kRemoveName: {
			ModelField* field = model.Find(name);
			Expect(message.RemoveName(name.c_str()) == (field != NULL ? B_OK : B_NAME_NOT_FOUND),
				"RemoveName", name);
			if (field != NULL)
				model.fields.erase(model.fields.begin() + (field - model.fields.data()));
			break;
		}
		case kRename: {
			const std::string to = kNames[input.Choice(sizeof(kNames) / sizeof(kNames[0]))];
			ModelField* field = model.Find(name);
			status_t expected = B_OK;
			// Renaming a field to its own name is expected to succeed; only another field's name
			// is in use.
			if (field == NULL)
				expected = B_NAME_NOT_FOUND;
			else if (name != to && model.Find(to) != NULL)
				expected = B_NAME_IN_USE;
			Expect(message.Rename(name.c_str(), to.c_str()) == expected, "Rename", name);
			// The field keeps its place in the order, as well as its type and values.
			if (expected == B_OK)
				field->name = to;
			break;
		}
		case kMakeEmpty:
			message.MakeEmpty();
			// what stays as it is; the Verify after this step checks that the message kept it as
			// well.
			model.fields.clear();
			break;
		case kCopy: {
			BMessage copy(message);
			// Checks the copy constructor on its own; the assignment back is checked by the
			// caller's Verify.
			Verify(copy, model);
			message = copy;
			break;
		}
		case kAssignToItself: {
			BMessage& same = message;
			message = same;
			break;
		}
		case kSetWhat:
			// One read feeds both sides; a second read would take different bytes.
			message.what = model.what = input.Value<uint32>();
			break;
		case kPrint:
			// The model stays untouched, so the next Verify shows that printing changed nothing in
			// the message.
			message.PrintToStream();
			break;
		case kOperationCount:
			break;
	}
}

}

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// PrintToStream writes to standard output; the fuzzer reports on standard error.
	if (freopen("/dev/null", "w", stdout) == NULL)
		abort();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzInput input(data, size);
	// Both start empty for each input, so a failure depends on that input alone and can be
	// replayed.
	BMessage message;
	Model model;
	// The step limit bounds the work per input. A step that runs out of bytes midway still
	// completes, since further reads give zero.
	for (int step = 0; step < 64 && !input.AtEnd(); step++) {
		Step(input, message, model);
		Verify(message, model);
	}
	return 0;
}
