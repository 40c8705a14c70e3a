// SPDX-License-Identifier: MIT
// The storage of a BMessage's fields, shared by its sources.
#ifndef QB_MESSAGE_FIELDS_H
#define QB_MESSAGE_FIELDS_H

#include <Message.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

// One value of a field. Fixed-size values live in `bytes`; the others in the
// member for their type.
struct BMessage::Value {
	alignas(8) unsigned char bytes[16];
	std::string text;
	std::unique_ptr<BMessage> message;
	BMessenger messenger;

	Value() : bytes() {}
	Value(const Value& other)
		: text(other.text),
		  message(other.message ? new BMessage(*other.message) : NULL),
		  messenger(other.messenger)
	{
		memcpy(bytes, other.bytes, sizeof(bytes));
	}
	Value(Value&& other) = default;
	Value& operator=(Value other)
	{
		memcpy(bytes, other.bytes, sizeof(bytes));
		text.swap(other.text);
		message.swap(other.message);
		messenger = other.messenger;
		return *this;
	}

	// data points at the value for fixed-size types, and is the const char*,
	// const BMessage* or const BMessenger* itself for the others.
	void Store(type_code type, const void* data);
	// out is a const char**, a BMessage*, a BMessenger* or the fixed-size value.
	void Load(type_code type, void* out) const;

	template<typename T>
	T As() const
	{
		T result;
		memcpy(&result, bytes, sizeof(T));
		return result;
	}
};

// A named field: its first value inline, since most fields hold one, and
// any further values after it.
struct BMessage::Field {
	std::string name;
	type_code type;
	Value first;
	std::vector<Value> more;

	int32 Count() const { return 1 + (int32)more.size(); }
	Value& At(int32 index) { return index == 0 ? first : more[index - 1]; }
	const Value& At(int32 index) const { return index == 0 ? first : more[index - 1]; }
};

#endif
