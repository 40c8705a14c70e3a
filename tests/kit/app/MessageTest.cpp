// SPDX-License-Identifier: MIT
#include <Message.h>

#include <Looper.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// One fixed set of accessors per field type, so every type runs the same
// round trip.
template<typename T, type_code Code,
	status_t (BMessage::*AddValue)(const char*, T),
	status_t (BMessage::*FindAt)(const char*, int32, T*) const,
	status_t (BMessage::*FindFirst)(const char*, T*) const,
	status_t (BMessage::*ReplaceAt)(const char*, int32, T),
	bool (BMessage::*HasAt)(const char*, int32) const>
struct Accessors {
	using Type = T;
	// The type code that GetInfo must report for the field. The failed-lookup test also reads it
	// to pick a second field of a different type.
	static constexpr type_code kCode = Code;
	// The accessor is a template argument, so each field struct is bound to its BMessage method at
	// compile time.
	static status_t Add(BMessage& m, const char* name, T value) { return (m.*AddValue)(name, value); }
	static status_t Find(const BMessage& m, const char* name, int32 index, T* value)
	{
		return (m.*FindAt)(name, index, value);
	}
	// The form without an index reads the first value of the name.
	static status_t Find(const BMessage& m, const char* name, T* value)
	{
		return (m.*FindFirst)(name, value);
	}
	static status_t Replace(BMessage& m, const char* name, int32 index, T value)
	{
		return (m.*ReplaceAt)(name, index, value);
	}
	// Default arguments do not work through a member pointer, so the index is passed explicitly.
	static bool Has(const BMessage& m, const char* name, int32 index) { return (m.*HasAt)(name, index); }
};

// Find##Name is passed twice on purpose. The parameter types of FindAt and FindFirst pick the
// indexed overload for one and the plain overload for the other.
#define QB_ACCESSORS(Name, Type, code) \
	Accessors<Type, code, &BMessage::Add##Name, &BMessage::Find##Name, &BMessage::Find##Name, \
		&BMessage::Replace##Name, &BMessage::Has##Name>

// In each field struct A and B must differ, because the tests tell the first value from the second
// by comparing with them.
struct BoolField : QB_ACCESSORS(Bool, bool, B_BOOL_TYPE) {
	static bool A() { return true; }
	static bool B() { return false; }
};
// The two ends of the signed 8-bit range.
struct Int8Field : QB_ACCESSORS(Int8, int8, B_INT8_TYPE) {
	static int8 A() { return -128; }
	static int8 B() { return 127; }
};
// 255 would come back as -1 if the byte were widened as signed.
struct UInt8Field : QB_ACCESSORS(UInt8, uint8, B_UINT8_TYPE) {
	static uint8 A() { return 255; }
	static uint8 B() { return 1; }
};
struct Int16Field : QB_ACCESSORS(Int16, int16, B_INT16_TYPE) {
	static int16 A() { return -32768; }
	static int16 B() { return 12345; }
};
struct UInt16Field : QB_ACCESSORS(UInt16, uint16, B_UINT16_TYPE) {
	static uint16 A() { return 65535; }
	static uint16 B() { return 2; }
};
struct Int32Field : QB_ACCESSORS(Int32, int32, B_INT32_TYPE) {
	static int32 A() { return INT32_MIN; }
	static int32 B() { return 42; }
};
struct UInt32Field : QB_ACCESSORS(UInt32, uint32, B_UINT32_TYPE) {
	static uint32 A() { return UINT32_MAX; }
	static uint32 B() { return 3; }
};
// 1234567890123 needs more than 32 bits, so a value cut to an int32 on the way would not compare
// equal.
struct Int64Field : QB_ACCESSORS(Int64, int64, B_INT64_TYPE) {
	static int64 A() { return INT64_MIN; }
	static int64 B() { return 1234567890123LL; }
};
struct UInt64Field : QB_ACCESSORS(UInt64, uint64, B_UINT64_TYPE) {
	static uint64 A() { return UINT64_MAX; }
	static uint64 B() { return 4; }
};
struct FloatField : QB_ACCESSORS(Float, float, B_FLOAT_TYPE) {
	static float A() { return -0.5f; }
	static float B() { return 1e30f; }
};
// 0.1 has no exact binary form and -1e300 is beyond the range of a float, so a detour through
// float would change both values.
struct DoubleField : QB_ACCESSORS(Double, double, B_DOUBLE_TYPE) {
	static double A() { return 0.1; }
	static double B() { return -1e300; }
};
struct PointField : QB_ACCESSORS(Point, BPoint, B_POINT_TYPE) {
	static BPoint A() { return BPoint(1.5f, -2); }
	static BPoint B() { return BPoint(100, 200); }
};
// The second rectangle has four different sides, so any two sides swapped in storage would show.
struct RectField : QB_ACCESSORS(Rect, BRect, B_RECT_TYPE) {
	static BRect A() { return BRect(0, 0, 99, 19); }
	static BRect B() { return BRect(-5, -6, 7, 8); }
};
// The texts have 5 and 47 characters, so replacing the first with the second also makes the stored
// value longer.
struct StringField : QB_ACCESSORS(String, const char*, B_STRING_TYPE) {
	static const char* A() { return "first"; }
	static const char* B() { return "a longer second string that does not fit inline"; }
};
struct MessengerField : QB_ACCESSORS(Messenger, BMessenger, B_MESSENGER_TYPE) {
	static BMessenger A() { return BMessenger(); }
	static BMessenger B()
	{
		// The looper is created on the first call and kept for later ones, so every messenger from
		// B has the same target and the results can be compared with each other.
		static BLooper* looper = new BLooper("target");
		return BMessenger(looper);
	}
};

#undef QB_ACCESSORS

// Compares exactly, even floats and doubles, since a stored value must come back unchanged. For
// const char* the plain overload below is an equally good match and wins over the template.
template<typename T>
bool Same(const T& a, const T& b)
{
	return a == b;
}

// A string that was found lies at another address than the literal that was added, so the text is
// compared. Neither pointer may be NULL, which is why the tests assert that a Find succeeded
// before they compare.
bool Same(const char* a, const char* b)
{
	return strcmp(a, b) == 0;
}

template<typename Field>
class MessageField : public ::testing::Test {};

using FieldTypes = ::testing::Types<BoolField, Int8Field, UInt8Field, Int16Field, UInt16Field,
	Int32Field, UInt32Field, Int64Field, UInt64Field, FloatField, DoubleField, PointField,
	RectField, StringField, MessengerField>;
// Each typed test runs once per type in the list: 15 types and two tests make 30 runs. A new field
// struct is tested only after it is added to FieldTypes.
TYPED_TEST_SUITE(MessageField, FieldTypes);

}

TYPED_TEST(MessageField, KeepsEveryValueOfANameInOrderAndReplacesThem)
{
	using F = TypeParam;
	BMessage message('test');
	ASSERT_EQ(F::Add(message, "field", F::A()), B_OK);
	ASSERT_EQ(F::Add(message, "field", F::B()), B_OK);

	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo("field", &type, &count), B_OK);
	EXPECT_EQ(type, F::kCode);
	EXPECT_EQ(count, 2);

	typename F::Type value{};
	ASSERT_EQ(F::Find(message, "field", &value), B_OK);
	EXPECT_TRUE(Same(value, F::A()));
	// Indexes start at 0 and follow the order of adding, so index 1 is B.
	ASSERT_EQ(F::Find(message, "field", 1, &value), B_OK);
	EXPECT_TRUE(Same(value, F::B()));
	EXPECT_TRUE(F::Has(message, "field", 1));
	EXPECT_FALSE(F::Has(message, "field", 2));

	ASSERT_EQ(F::Replace(message, "field", 0, F::B()), B_OK);
	ASSERT_EQ(F::Find(message, "field", 0, &value), B_OK);
	EXPECT_TRUE(Same(value, F::B()));
	// With two values, index 2 is one past the end. Replace refuses it and does not append.
	EXPECT_EQ(F::Replace(message, "field", 2, F::A()), B_BAD_INDEX);
}

// The field named "other" is an int8, except when int8 is the type under test, where it is an
// int16. The types therefore differ in every run.
TYPED_TEST(MessageField, FailedLookupsLeaveTheOutputUntouched)
{
	using F = TypeParam;
	BMessage message('test');
	ASSERT_EQ(F::Add(message, "field", F::A()), B_OK);
	// A field of another type under the same name.
	if (F::kCode == B_INT8_TYPE)
		ASSERT_EQ(message.AddInt16("other", 1), B_OK);
	else
		ASSERT_EQ(message.AddInt8("other", 1), B_OK);

	// One row for each way a lookup can fail. An index past the end and a negative one give the
	// same error.
	struct Case {
		const char* name;
		int32 index;
		status_t expected;
	} const cases[] = {
		{"missing", 0, B_NAME_NOT_FOUND},
		{"field", 1, B_BAD_INDEX},
		{"field", -1, B_BAD_INDEX},
		{"other", 0, B_BAD_TYPE},
		{NULL, 0, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name != NULL ? c.name : "NULL");
		// The message holds A while the output starts as B, so a failed Find that still copied the
		// stored value would be noticed.
		typename F::Type value = F::B();
		EXPECT_EQ(F::Find(message, c.name, c.index, &value), c.expected);
		EXPECT_TRUE(Same(value, F::B()));
		// Has returns plain false for every kind of failure, including a NULL name and a wrong
		// type.
		EXPECT_FALSE(F::Has(message, c.name, c.index));
	}
	// Adding a value of another type to an existing name is refused.
	EXPECT_EQ(F::Add(message, "other", F::A()), B_BAD_TYPE);
	// The type is checked even though index 0 exists, and replacing under a missing name does not
	// create the field.
	EXPECT_EQ(F::Replace(message, "other", 0, F::A()), B_BAD_TYPE);
	EXPECT_EQ(F::Replace(message, "missing", 0, F::A()), B_NAME_NOT_FOUND);
}

TEST(Message, PointersAndNestedMessagesRoundTrip)
{
	// Only the address of this variable matters; nothing reads through the stored pointer.
	int target = 0;
	BMessage inner('innr');
	inner.AddInt32("depth", 1);

	BMessage message('outr');
	ASSERT_EQ(message.AddPointer("target", &target), B_OK);
	// NULL is a valid pointer value and takes its place at index 1, unlike a NULL string or
	// message, which is refused.
	ASSERT_EQ(message.AddPointer("target", NULL), B_OK);
	ASSERT_EQ(message.AddMessage("inner", &inner), B_OK);

	void* pointer = NULL;
	ASSERT_EQ(message.FindPointer("target", &pointer), B_OK);
	EXPECT_EQ(pointer, &target);
	// The variable still holds the address of target from the lookup before, so reading nullptr
	// proves that this call wrote it.
	ASSERT_EQ(message.FindPointer("target", 1, &pointer), B_OK);
	EXPECT_EQ(pointer, nullptr);
	EXPECT_EQ(message.ReplacePointer("target", 1, &inner), B_OK);
	ASSERT_EQ(message.FindPointer("target", 1, &pointer), B_OK);
	EXPECT_EQ(pointer, &inner);

	// The message keeps its own copy of the nested one.
	inner.ReplaceInt32("depth", 2);
	BMessage found;
	ASSERT_EQ(message.FindMessage("inner", &found), B_OK);
	// A multi-character literal is an int, so it is cast to the unsigned type of what.
	EXPECT_EQ(found.what, (uint32)'innr');
	int32 depth = 0;
	ASSERT_EQ(found.FindInt32("depth", &depth), B_OK);
	EXPECT_EQ(depth, 1);
	EXPECT_TRUE(message.HasMessage("inner"));
	// The name exists but holds pointers: Has checks the type as well as the name.
	EXPECT_FALSE(message.HasMessage("target"));
}

TEST(Message, NullNamesAndValuesAreRefused)
{
	BMessage message('test');
	EXPECT_EQ(message.AddInt32(NULL, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("text", NULL), B_BAD_VALUE);
	EXPECT_EQ(message.AddMessage("inner", NULL), B_BAD_VALUE);
	// The message is empty here, yet the error is B_BAD_VALUE and not B_NAME_NOT_FOUND: the
	// missing output pointer is reported ahead of the missing name.
	EXPECT_EQ(message.FindInt32("text", (int32*)NULL), B_BAD_VALUE);
	// None of the refused Add calls may leave an empty field behind.
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.RemoveName(NULL), B_BAD_VALUE);
	EXPECT_EQ(message.GetInfo(NULL, NULL), B_BAD_VALUE);
}

TEST(Message, CopiesAreDeepAndIndependent)
{
	BMessage inner('innr');
	inner.AddString("text", "inner text");

	BMessage original('orig');
	original.AddString("text", "original");
	original.AddInt32("number", 1);
	original.AddMessage("inner", &inner);

	// The copy then gets a replaced value, an added value and a new code, and the original must
	// show none of the three.
	BMessage copy(original);
	copy.ReplaceString("text", "changed");
	copy.AddInt32("number", 2);
	copy.what = 'copy';

	const char* text = NULL;
	ASSERT_EQ(original.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "original");
	int32 count = 0;
	// The type output may be NULL when only the count is wanted.
	original.GetInfo("number", NULL, &count);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(original.what, (uint32)'orig');

	// It starts with a field of its own to show that assignment replaces the old content and does
	// not merge with it.
	BMessage assigned('asgn');
	assigned.AddBool("gone", true);
	assigned = original;
	EXPECT_FALSE(assigned.HasBool("gone"));
	EXPECT_EQ(assigned.what, (uint32)'orig');
	// The source is emptied before the nested message is read, so storage shared between the two
	// would show up as a lost field.
	original.MakeEmpty();
	BMessage nested;
	ASSERT_EQ(assigned.FindMessage("inner", &nested), B_OK);
	ASSERT_EQ(nested.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "inner text");
}

TEST(Message, RemovesValuesAndFields)
{
	BMessage message('test');
	for (int32 i = 0; i < 4; i++)
		message.AddInt32("numbers", i * 10);
	message.AddString("text", "x");

	// Removing the first value moves the others up.
	ASSERT_EQ(message.RemoveData("numbers", 0), B_OK);
	// The values were 0, 10, 20, 30. Removing index 0 left 10, 20, 30, so index 1 now removes 20
	// and leaves 10, 30. Index 2 is then past the end.
	ASSERT_EQ(message.RemoveData("numbers", 1), B_OK);
	EXPECT_EQ(message.RemoveData("numbers", 2), B_BAD_INDEX);
	int32 first = 0;
	int32 second = 0;
	message.FindInt32("numbers", 0, &first);
	message.FindInt32("numbers", 1, &second);
	EXPECT_EQ(first, 10);
	EXPECT_EQ(second, 30);

	// The field goes with its last value.
	ASSERT_EQ(message.RemoveData("text"), B_OK);
	EXPECT_EQ(message.GetInfo("text", NULL), B_NAME_NOT_FOUND);
	// RemoveName drops the field with both values it still has, so the second call no longer finds
	// the name.
	EXPECT_EQ(message.RemoveName("numbers"), B_OK);
	EXPECT_EQ(message.RemoveName("numbers"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(Message, EnumeratesFieldsByType)
{
	BMessage message('test');
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);

	// Names are counted, not values: "c" holds two values but counts once.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_RECT_TYPE), 0);

	char* name = NULL;
	type_code type = 0;
	int32 count = 0;
	// The index counts only fields of the requested type. Among the int32 fields "a" is 0 and "c"
	// is 1, although "c" is the third field overall.
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(type, (type_code)B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "b");
	// An index past the last field of a type that is present gives B_BAD_INDEX; a type that no
	// field has gives B_BAD_TYPE.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);

	// The refused rename leaves "a" as it was, which the next call relies on.
	EXPECT_EQ(message.Rename("a", "c"), B_NAME_IN_USE);
	EXPECT_EQ(message.Rename("a", "z"), B_OK);
	EXPECT_TRUE(message.HasInt32("z"));
	EXPECT_EQ(message.Rename("a", "y"), B_NAME_NOT_FOUND);
}

TEST(Message, PrintToStreamShowsTheCodeAndEveryFieldReadably)
{
	BMessage inner('innr');
	inner.AddInt32("depth", 2);

	// The four characters are the bytes 0x61, 0x64, 0x64 and 0x65, the first one highest, which
	// gives the 0x61646465 expected below.
	BMessage message('adde');
	message.AddInt64("when", 1234567);
	message.AddPointer("source", NULL);
	message.AddString("label", "Add \"an\" entry");
	message.AddPoint("where", BPoint(12, 34.5f));
	message.AddRect("frame", BRect(0, 0, 99, 19));
	message.AddBool("on", true);
	message.AddFloat("ratio", 0.25f);
	// Two values under one name, because only then does the output number them with [0] and [1].
	message.AddInt32("be:value", 1);
	message.AddInt32("be:value", -2);
	message.AddMessage("inner", &inner);

	::testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string output = ::testing::internal::GetCapturedStdout();

	// The whole text is compared, so spacing and field order count too. Fields appear in the order
	// they were added, and names are padded to the longest at their own level: "be:value" outside,
	// "depth" inside the nested message.
	EXPECT_EQ(output,
		"BMessage: what = 'adde' (0x61646465, 1633969253)\n"
		"    when      int64     'LLNG'  1234567\n"
		"    source    pointer   'PNTR'  NULL\n"
		"    label     string    'CSTR'  \"Add \\\"an\\\" entry\"\n"
		"    where     point     'BPNT'  BPoint(x: 12, y: 34.5)\n"
		"    frame     rect      'RECT'  BRect(l: 0, t: 0, r: 99, b: 19)\n"
		"    on        bool      'BOOL'  true\n"
		"    ratio     float     'FLOT'  0.25\n"
		"    be:value  int32     'LONG'  [0] 1\n"
		"                                [1] -2\n"
		"    inner     message   'MSGG'  what = 'innr' (0x696e6e72, 1768844914)\n"
		"        depth  int32     'LONG'  2\n");
}

TEST(Message, PrintToStreamShowsCodesThatAreNotCharactersAsNumbers)
{
	// The bytes of 7 are not printable characters, so the code is shown as eight hex digits and in
	// decimal, without quotes.
	BMessage message(7);
	::testing::internal::CaptureStdout();
	message.PrintToStream();
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "BMessage: what = 0x00000007 (7)\n");
}

// A value read out of a message points into the message's own storage; adding
// it back grows that storage, which must not lose the value on the way.
TEST(Message, AValueFoundInTheMessageCanBeAddedBackToIt)
{
	// kData adds the bytes with an explicit size, while kString passes only a pointer, so the
	// length has to come from the string itself.
	enum Path { kData, kString };
	struct Case {
		const char* what;
		const char* from;
		type_code type;
		int32 index;
		const char* into;
		Path path;
	} const cases[] = {
		{"a number back into its own field", "n", B_INT32_TYPE, 1, "n", kData},
		{"a number into a ninth field", "n", B_INT32_TYPE, 0, "ninth", kData},
		{"a rectangle back into its own field", "r", B_RECT_TYPE, 1, "r", kData},
		{"a string back into its own field", "s", B_STRING_TYPE, 1, "s", kString},
		{"a first field's string into a ninth field", "s", B_STRING_TYPE, 0, "ninth", kString},
		{"a string's bytes back into its own field", "s", B_STRING_TYPE, 1, "s", kData},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Eight fields fill the room a message first makes for them; the
		// second values fill their fields' room.
		BMessage message('test');
		message.AddString("s", "short");
		message.AddString("s", "x");
		message.AddInt32("n", 1);
		message.AddInt32("n", 2);
		message.AddRect("r", BRect(0, 0, 9, 9));
		message.AddRect("r", BRect(1, 2, 3, 4));
		for (const char* filler : {"f4", "f5", "f6", "f7", "f8"})
			message.AddBool(filler, true);
		// Three fields with values and five fillers make eight. The cases that add to "ninth"
		// depend on this number.
		ASSERT_EQ(message.CountNames(B_ANY_TYPE), 8);

		const void* data = NULL;
		ssize_t size = 0;
		ASSERT_EQ(message.FindData(c.from, c.type, c.index, &data, &size), B_OK);
		// The expected bytes are copied out before the add, since data points into storage that
		// the add may move.
		const std::string expected((const char*)data, (size_t)size);
		if (c.path == kString)
			ASSERT_EQ(message.AddString(c.into, (const char*)data), B_OK);
		else
			ASSERT_EQ(message.AddData(c.into, c.type, data, size), B_OK);

		int32 count = 0;
		ASSERT_EQ(message.GetInfo(c.into, NULL, &count), B_OK);
		// The added value is the last one of its field: index 2 for "n", which had two values, and
		// index 0 for the new "ninth". Looking it up again also replaces the old pointer, which
		// may no longer be valid.
		ASSERT_EQ(message.FindData(c.into, c.type, count - 1, &data, &size), B_OK);
		EXPECT_EQ(std::string((const char*)data, (size_t)size), expected);
	}
}

TEST(Message, AStringFoundInTheMessageCanNameANewField)
{
	BMessage message('test');
	message.AddString("label", "name");
	for (const char* filler : {"f2", "f3", "f4", "f5", "f6", "f7", "f8"})
		message.AddBool(filler, true);
	const char* label = NULL;
	ASSERT_EQ(message.FindString("label", &label), B_OK);
	// The name passed in lies in the message's own storage, and this is the ninth field, so the
	// name must survive the growth that adding it causes.
	ASSERT_EQ(message.AddInt32(label, 9), B_OK);
	int32 value = 0;
	// Looked up with a literal, because label may point to storage that the add has given up.
	EXPECT_EQ(message.FindInt32("name", &value), B_OK);
	EXPECT_EQ(value, 9);
}

TEST(Message, AMessageAddedToItselfHoldsItselfAsItWasBefore)
{
	BMessage message('self');
	message.AddInt32("n", 7);
	ASSERT_EQ(message.AddMessage("me", &message), B_OK);
	ASSERT_EQ(message.AddMessage("me", &message), B_OK);

	// The second copy holds the first; the first holds no copy at all.
	BMessage second;
	ASSERT_EQ(message.FindMessage("me", 1, &second), B_OK);
	int32 count = 0;
	ASSERT_EQ(second.GetInfo("me", NULL, &count), B_OK);
	EXPECT_EQ(count, 1);
	BMessage first;
	ASSERT_EQ(second.FindMessage("me", &first), B_OK);
	EXPECT_EQ(first.what, (uint32)'self');
	// Only "n" is in it: the first copy was taken before the field "me" existed.
	EXPECT_EQ(first.CountNames(B_ANY_TYPE), 1);
	int32 n = 0;
	EXPECT_EQ(first.FindInt32("n", &n), B_OK);
	EXPECT_EQ(n, 7);

	::testing::internal::CaptureStdout();
	// Printing a message that holds itself must come to an end, which it can because the nested
	// ones are earlier copies and not references to the outer message.
	message.PrintToStream();
	const std::string output = ::testing::internal::GetCapturedStdout();
	EXPECT_NE(output.find("what = 'self'"), std::string::npos);

	// Replacing a value with the message itself takes it as it was too.
	ASSERT_EQ(message.ReplaceMessage("me", 0, &message), B_OK);
	BMessage replaced;
	ASSERT_EQ(message.FindMessage("me", 0, &replaced), B_OK);
	ASSERT_EQ(replaced.GetInfo("me", NULL, &count), B_OK);
	// Both "me" values were present when the copy for the replacement was taken, so it holds two,
	// whereas the value it replaced held none.
	EXPECT_EQ(count, 2);
}

// A bool handed in as raw bytes is true for any byte but zero, and reads back
// as a bool holds it.
TEST(Message, ABoolFromRawBytesIsTrueOrFalse)
{
	// 2 and 14 have their lowest bit clear, so keeping only that bit would wrongly turn them into
	// false.
	for (unsigned char byte : {0, 1, 2, 14, 255}) {
		// The cast makes the trace print a number and not a character.
		SCOPED_TRACE((int)byte);
		BMessage message('bool');
		ASSERT_EQ(message.AddData("b", B_BOOL_TYPE, &byte, 1), B_OK);
		// Starts as the opposite of the expected result, so a FindBool that wrote nothing would
		// fail the check.
		bool value = !byte;
		ASSERT_EQ(message.FindBool("b", &value), B_OK);
		const unsigned char asByte = value;
		EXPECT_EQ(asByte, byte != 0);
		const void* data = NULL;
		ssize_t size = 0;
		ASSERT_EQ(message.FindData("b", B_BOOL_TYPE, &data, &size), B_OK);
		// The stored byte itself is checked: 14 must read back as 1, not as 14.
		EXPECT_EQ(*(const unsigned char*)data, byte != 0);

		::testing::internal::CaptureStdout();
		message.PrintToStream();
		const std::string output = ::testing::internal::GetCapturedStdout();
		EXPECT_NE(output.find(byte != 0 ? "true" : "false"), std::string::npos) << output;
	}
}
