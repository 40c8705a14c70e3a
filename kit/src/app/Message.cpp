// SPDX-License-Identifier: MIT
#include <Message.h>

#include <Handler.h>

#include "app/MessageFields.h"

#include <string.h>

namespace {

// Why a field found by name holds no value of this type at index; B_OK when it
// does. A template, so it can take the message's private field type.
template <class FieldType>
status_t CheckValue(FieldType* field, type_code type, int32 index)
{
	// The order tells the caller what is wrong: no such name, then another type, then a bad index.
	// A field of three values accepts 0 to 2.
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	return B_OK;
}

// Bytes a fixed-size type takes; 0 for strings, messages and messengers.
size_t FixedSize(type_code type)
{
	// The result also decides where a value lives: nonzero means Value::bytes, 0 one of the other
	// members. A type added here must fit the 16 bytes of that array.
	switch (type) {
		case B_BOOL_TYPE: return sizeof(bool);
		case B_INT8_TYPE: return sizeof(int8);
		case B_UINT8_TYPE: return sizeof(uint8);
		case B_INT16_TYPE: return sizeof(int16);
		case B_UINT16_TYPE: return sizeof(uint16);
		case B_INT32_TYPE: return sizeof(int32);
		case B_UINT32_TYPE: return sizeof(uint32);
		case B_INT64_TYPE: return sizeof(int64);
		case B_UINT64_TYPE: return sizeof(uint64);
		case B_FLOAT_TYPE: return sizeof(float);
		case B_DOUBLE_TYPE: return sizeof(double);
		case B_POINTER_TYPE: return sizeof(void*);
		case B_POINT_TYPE: return sizeof(BPoint);
		case B_RECT_TYPE: return sizeof(BRect);
		default: return 0;
	}
}

}

// Fills the member that belongs to the type and leaves the others as they were, so AddValue and
// ReplaceValue hand it a fresh Value.
void BMessage::Value::Store(type_code type, const void* data)
{
	switch (type) {
		case B_STRING_TYPE:
			text = (const char*)data;
			break;
		case B_MESSAGE_TYPE:
			// A deep copy: the field owns its nested message, and later changes to the caller's
			// message do not reach it.
			message.reset(new BMessage(*(const BMessage*)data));
			break;
		case B_MESSENGER_TYPE:
			messenger = *(const BMessenger*)data;
			break;
		case B_BOOL_TYPE:
			// Raw bytes (AddData) may hold any value; a bool read back must be
			// true or false.
			bytes[0] = *(const unsigned char*)data != 0;
			break;
		default:
			// Types of no fixed size come as the std::string of their bytes.
			if (FixedSize(type) == 0)
				text = *(const std::string*)data;
			else
				memcpy(bytes, data, FixedSize(type));
			break;
	}
}

// The caller must have checked type and index first, as FindValue does through CheckValue. A
// string comes back as a pointer into this value, good only until the value is changed, removed or
// moved; a message or messenger is assigned to the caller's object.
void BMessage::Value::Load(type_code type, void* out) const
{
	switch (type) {
		case B_STRING_TYPE:
			*(const char**)out = text.c_str();
			break;
		case B_MESSAGE_TYPE:
			*(BMessage*)out = *message;
			break;
		case B_MESSENGER_TYPE:
			*(BMessenger*)out = messenger;
			break;
		default:
			// For a type without a fixed size the count is 0 and out stays untouched.
			memcpy(out, bytes, FixedSize(type));
			break;
	}
}

BMessage::BMessage()
	: BMessage((uint32)0)
{
}

BMessage::BMessage(uint32 what)
	: what(what),
	  fTargetToken(-1),
	  fRunnerId(0),
	  fQueueNext(NULL)
{
}

// Takes over the code and the fields, nested messages included, but no delivery state: the target
// token, runner id and queue link start afresh and the reply address is a default one. A copied
// queue link would tie the copy to a chain it is not part of.
BMessage::BMessage(const BMessage& other)
	: what(other.what),
	  fFields(other.fFields),
	  fTargetToken(-1),
	  fRunnerId(0),
	  fQueueNext(NULL)
{
}

BMessage::~BMessage()
{
}

// The delivery state of the message assigned to stays as it is, including its queue link, so
// assigning to a message does not break a chain it is linked in.
BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

// A linear search in the order the fields were added. At most one field can match, since AddValue
// extends an existing field and Rename refuses a name in use. The name must not be NULL, which the
// callers check, and the pointer returned is good only until a field is added or removed.
BMessage::Field* BMessage::FindField(const char* name)
{
	for (Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return NULL;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	return const_cast<BMessage*>(this)->FindField(name);
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	bool anyOfType = false;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		anyOfType = true;
		// The index counts matching fields only. With fields int32 "a", string "b" and int32 "c",
		// asking for int32 at index 1 passes "a" (1 becomes 0), skips "b" before the count and
		// stops at "c".
		if (index-- != 0)
			continue;
		// The name is not copied: the caller gets a pointer into the field and must not write
		// through it or keep it past a change to the message.
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = field.Count();
		return B_OK;
	}
	// B_BAD_TYPE means that no field has the type at all; B_BAD_INDEX means that the index is out
	// of range. For B_ANY_TYPE even an empty message gives B_BAD_INDEX.
	return anyOfType || typeRequested == B_ANY_TYPE ? B_BAD_INDEX : B_BAD_TYPE;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = field->Count();
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL)
		return B_BAD_VALUE;
	Field* field = FindField(oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	// Giving a field the name it already has succeeds. Without the comparison the search would
	// find the field itself and report the name as in use.
	if (strcmp(oldName, newName) != 0 && FindField(newName) != NULL)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	// erase() needs an iterator, so the pointer is turned into a position: the third field lies 2
	// past data(). Later fields move down and keep their order.
	fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	// A field holds at least one value, because the first is stored inline. Taking the last one
	// therefore removes the whole field.
	if (field->Count() == 1)
		return RemoveName(name);
	// Value 0 lives in first and value n in more[n - 1]. Removing 0 from A, B, C moves B into
	// first and then erases its emptied slot, more[0], leaving B, C. Removing 2 erases more[1]
	// directly.
	if (index == 0) {
		field->first = std::move(field->more.front());
		index = 1;
	}
	field->more.erase(field->more.begin() + (index - 1));
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

// The Add functions end here. A name already present gets the value appended to its field, so
// repeated adds build an array; a different type under that name is refused and changes nothing.
status_t BMessage::AddValue(const char* name, type_code type, const void* data)
{
	if (name == NULL || data == NULL)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field != NULL && field->type != type)
		return B_BAD_TYPE;
	// data may point into this message (a value found in it, or the message
	// itself): copy it before the storage can grow and move.
	Value value;
	value.Store(type, data);
	if (field != NULL) {
		field->more.push_back(std::move(value));
		return B_OK;
	}
	// The name too may point into this message.
	Field added{name, type, std::move(value), {}};
	// Event messages carry a handful of fields: one allocation holds them.
	if (fFields.capacity() == 0)
		fFields.reserve(8);
	fFields.push_back(std::move(added));
	return B_OK;
}

// Writes to out on success only, so a caller can set a default beforehand and ignore the status.
status_t BMessage::FindValue(const char* name, type_code type, int32 index, void* out) const
{
	if (name == NULL || out == NULL)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	const status_t status = CheckValue(field, type, index);
	if (status == B_OK)
		field->At(index).Load(type, out);
	return status;
}

// Replaces a value that exists and does not add one: a missing name or an index equal to the count
// is an error.
status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, const void* data)
{
	if (name == NULL || data == NULL)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	const status_t status = CheckValue(field, type, index);
	if (status != B_OK)
		return status;
	// As in AddValue: data may be this message or a value of it.
	Value value;
	value.Store(type, data);
	field->At(index) = std::move(value);
	return B_OK;
}

bool BMessage::HasValue(const char* name, type_code type, int32 index) const
{
	// The NULL test has to come first, as FindField compares the name with a std::string.
	return name != NULL && CheckValue(FindField(name), type, index) == B_OK;
}

// The typed accessors of the fixed-size types differ only in type.
#define QB_FIXED_TYPE_ACCESSORS(Name, Type, code) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return AddValue(name, code, &value); \
	} \
	status_t BMessage::Find##Name(const char* name, Type* value) const \
	{ \
		return FindValue(name, code, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const \
	{ \
		return FindValue(name, code, index, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return ReplaceValue(name, code, 0, &value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value) \
	{ \
		return ReplaceValue(name, code, index, &value); \
	} \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasValue(name, code, index); \
	}

// These pass the address of their by-value parameter, which is enough because Store copies the
// bytes before the call returns.
QB_FIXED_TYPE_ACCESSORS(Bool, bool, B_BOOL_TYPE)
QB_FIXED_TYPE_ACCESSORS(Int8, int8, B_INT8_TYPE)
QB_FIXED_TYPE_ACCESSORS(UInt8, uint8, B_UINT8_TYPE)
QB_FIXED_TYPE_ACCESSORS(Int16, int16, B_INT16_TYPE)
QB_FIXED_TYPE_ACCESSORS(UInt16, uint16, B_UINT16_TYPE)
QB_FIXED_TYPE_ACCESSORS(Int32, int32, B_INT32_TYPE)
QB_FIXED_TYPE_ACCESSORS(UInt32, uint32, B_UINT32_TYPE)
QB_FIXED_TYPE_ACCESSORS(Int64, int64, B_INT64_TYPE)
QB_FIXED_TYPE_ACCESSORS(UInt64, uint64, B_UINT64_TYPE)
QB_FIXED_TYPE_ACCESSORS(Float, float, B_FLOAT_TYPE)
QB_FIXED_TYPE_ACCESSORS(Double, double, B_DOUBLE_TYPE)
QB_FIXED_TYPE_ACCESSORS(Point, BPoint, B_POINT_TYPE)
QB_FIXED_TYPE_ACCESSORS(Rect, BRect, B_RECT_TYPE)

#undef QB_FIXED_TYPE_ACCESSORS

status_t BMessage::AddPointer(const char* name, const void* value)
{
	// The stored value is the address itself, hence &value. What it points to is neither copied
	// nor owned, and a NULL pointer is a valid value to add.
	return AddValue(name, B_POINTER_TYPE, &value);
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
	return FindValue(name, B_POINTER_TYPE, 0, value);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** value) const
{
	return FindValue(name, B_POINTER_TYPE, index, value);
}

status_t BMessage::ReplacePointer(const char* name, const void* value)
{
	return ReplaceValue(name, B_POINTER_TYPE, 0, &value);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* value)
{
	return ReplaceValue(name, B_POINTER_TYPE, index, &value);
}

// Strings, messages and messengers hand Store the object itself.
#define QB_OBJECT_TYPE_ACCESSORS(Name, InType, OutType, code) \
	status_t BMessage::Add##Name(const char* name, InType value) \
	{ \
		return AddValue(name, code, value); \
	} \
	status_t BMessage::Find##Name(const char* name, OutType value) const \
	{ \
		return FindValue(name, code, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, OutType value) const \
	{ \
		return FindValue(name, code, index, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, InType value) \
	{ \
		return ReplaceValue(name, code, 0, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, InType value) \
	{ \
		return ReplaceValue(name, code, index, value); \
	}

// The pointer is passed on as it is, without &, so adding a NULL string or message fails with
// B_BAD_VALUE.
QB_OBJECT_TYPE_ACCESSORS(String, const char*, const char**, B_STRING_TYPE)
QB_OBJECT_TYPE_ACCESSORS(Message, const BMessage*, BMessage*, B_MESSAGE_TYPE)

#undef QB_OBJECT_TYPE_ACCESSORS

status_t BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool, int32)
{
	if (data == NULL || numBytes < 0)
		return B_BAD_VALUE;
	// Store would read the bytes of these two object types as a live BMessage or BMessenger, and
	// B_ANY_TYPE is a wildcard for searches, not a type a field can have.
	if (type == B_MESSAGE_TYPE || type == B_MESSENGER_TYPE || type == B_ANY_TYPE)
		return B_BAD_TYPE;
	const size_t fixed = FixedSize(type);
	// The size must match exactly: an int32 takes 4 bytes, and 3 or 8 give B_BAD_VALUE.
	if (fixed != 0)
		return (size_t)numBytes == fixed ? AddValue(name, type, data) : B_BAD_VALUE;
	// The copy adds a terminator, so string data may come without one. A string is then cut at its
	// first NUL: the four bytes a, b, NUL, c are stored as "ab". Other types keep all their bytes,
	// since Store gets the std::string itself.
	std::string bytes((const char*)data, (size_t)numBytes);
	if (type == B_STRING_TYPE)
		return AddValue(name, type, bytes.c_str());
	return AddValue(name, type, &bytes);
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (name == NULL || data == NULL || numBytes == NULL)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	// Needed besides the type test above, which B_ANY_TYPE passes: objects have no bytes to hand
	// out.
	if (field->type == B_MESSAGE_TYPE || field->type == B_MESSENGER_TYPE)
		return B_BAD_TYPE;
	const Value& value = field->At(index);
	const size_t fixed = FixedSize(field->type);
	// The caller gets a pointer into the message, not a copy. A string's size counts its
	// terminator, so "abc" reports 4, while raw data of three bytes reports 3.
	if (fixed != 0) {
		*data = value.bytes;
		*numBytes = (ssize_t)fixed;
	} else {
		*data = value.text.c_str();
		*numBytes = (ssize_t)(value.text.size() + (field->type == B_STRING_TYPE ? 1 : 0));
	}
	return B_OK;
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	return AddValue(name, B_MESSENGER_TYPE, &messenger);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindValue(name, B_MESSENGER_TYPE, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	return FindValue(name, B_MESSENGER_TYPE, index, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceValue(name, B_MESSENGER_TYPE, 0, &messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	return ReplaceValue(name, B_MESSENGER_TYPE, index, &messenger);
}

// Covers the types whose other accessors come from the object macro or are written out by hand, as
// neither defines a Has function.
#define QB_HAS(Name, code) \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasValue(name, code, index); \
	}

QB_HAS(String, B_STRING_TYPE)
QB_HAS(Pointer, B_POINTER_TYPE)
QB_HAS(Message, B_MESSAGE_TYPE)
QB_HAS(Messenger, B_MESSENGER_TYPE)

#undef QB_HAS

BMessenger BMessage::ReturnAddress() const
{
	return fReplyTo;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	// Without a valid reply address nothing is sent, and the caller still has its reply.
	if (!fReplyTo.IsValid())
		return B_BAD_REPLY;
	return fReplyTo.SendMessage(reply, replyTo, timeout);
}
