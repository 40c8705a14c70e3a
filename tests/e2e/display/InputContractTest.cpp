// SPDX-License-Identifier: MIT
// Every backend posts the same message for the same input: the X11 and SDL2
// displays for input made on a private Xvfb through XTest, and the headless
// display for the same input injected through the testing interface. Each
// row of the table is one input and the messages it must bring, every field
// with its type and value; only "when" and the backend's own "key" code are
// checked just for being there.
// gtest first: X11's headers, which come with the driver's, define None.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include <KitTesting.h>

#include "SharedServer.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/MainThreadPump.h"
#include "display/Display.h"
#include "display/WindowLink.h"

#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qb;

const char* kTitle = "Quellbrook input contract";
const BRect kFrame(100, 100, 399, 299);
const auto kPatience = std::chrono::seconds(20);

std::string Code(uint32 what)
{
	return std::string{char(what >> 24), char(what >> 16), char(what >> 8), char(what)};
}

std::string Escaped(const char* text)
{
	std::string escaped;
	for (const char* c = text; *c != '\0'; c++) {
		char hex[8];
		if ((unsigned char)*c < 0x20) {
			snprintf(hex, sizeof(hex), "\\x%02x", (unsigned char)*c);
			escaped += hex;
		} else {
			escaped += *c;
		}
	}
	return escaped;
}

// The message as one line: its code, then each field in order as
// name:type=values.
std::string Describe(const BMessage& message)
{
	std::string line = Code(message.what);
	char* name;
	type_code type;
	int32 count;
	for (int32 field = 0; message.GetInfo(B_ANY_TYPE, field, &name, &type, &count) == B_OK;
		field++) {
		std::string values;
		const char* tag = "?";
		for (int32 i = 0; i < count; i++) {
			char value[64] = "";
			switch (type) {
				case B_INT64_TYPE:
				{
					tag = "i64";
					int64 number = 0;
					message.FindInt64(name, i, &number);
					snprintf(value, sizeof(value), "%lld", (long long)number);
					break;
				}
				case B_INT32_TYPE:
				{
					tag = "i32";
					int32 number = 0;
					message.FindInt32(name, i, &number);
					snprintf(value, sizeof(value), "%d", (int)number);
					break;
				}
				case B_INT8_TYPE:
				{
					tag = "i8";
					int8 number = 0;
					message.FindInt8(name, i, &number);
					snprintf(value, sizeof(value), "%d", (int)number);
					break;
				}
				case B_BOOL_TYPE:
				{
					tag = "b";
					bool flag = false;
					message.FindBool(name, i, &flag);
					snprintf(value, sizeof(value), "%s", flag ? "true" : "false");
					break;
				}
				case B_FLOAT_TYPE:
				{
					tag = "f";
					float number = 0;
					message.FindFloat(name, i, &number);
					snprintf(value, sizeof(value), "%g", number);
					break;
				}
				case B_POINT_TYPE:
				{
					tag = "pt";
					BPoint point;
					message.FindPoint(name, i, &point);
					snprintf(value, sizeof(value), "(%g,%g)", point.x, point.y);
					break;
				}
				case B_STRING_TYPE:
				{
					tag = "s";
					const char* text = "";
					message.FindString(name, i, &text);
					snprintf(value, sizeof(value), "%s", Escaped(text).c_str());
					break;
				}
			}
			// When it happened, and the backend's own key code, differ by nature.
			if (strcmp(name, "when") == 0 || strcmp(name, "key") == 0)
				snprintf(value, sizeof(value), "*");
			values += (i > 0 ? "," : "") + std::string(value);
		}
		line += std::string(" ") + name + ":" + tag + "=" + values;
	}
	return line;
}

// The lines of the messages delivered, from any thread.
class Record {
public:
	void Add(const BMessage& message)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fLines.push_back(Describe(message));
		fArrived.notify_all();
	}

	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fLines.clear();
	}

	// Waits until the expected lines have come, in that order (other messages
	// may come between, such as exposures); pump runs meanwhile where given.
	// Empty when they came, else what did.
	std::string WaitFor(const std::vector<std::string>& expected, const std::function<void()>& pump)
	{
		auto deadline = std::chrono::steady_clock::now() + kPatience;
		std::unique_lock<std::mutex> guard(fLock);
		while (!Holds(expected)) {
			if (std::chrono::steady_clock::now() > deadline) {
				std::string seen = "came instead:";
				for (const std::string& line : fLines)
					seen += "\n  " + line;
				return seen;
			}
			if (pump) {
				guard.unlock();
				pump();
				guard.lock();
			} else {
				fArrived.wait_until(guard, deadline);
			}
		}
		return "";
	}

private:
	bool Holds(const std::vector<std::string>& expected) const
	{
		size_t next = 0;
		for (const std::string& line : fLines) {
			if (next < expected.size() && line == expected[next])
				next++;
		}
		return next == expected.size();
	}

	std::mutex fLock;
	std::condition_variable fArrived;
	std::vector<std::string> fLines;
};

// Where a real display's window posts: a looper that only records.
class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(Record& record) : BLooper("input record"), fRecord(record) {}
	void DispatchMessage(BMessage* message, BHandler* target) override { fRecord.Add(*message); }

private:
	Record& fRecord;
};

// A headless window that records what reaches it before handling it.
class RecordingWindow : public BWindow {
public:
	explicit RecordingWindow(Record& record)
		: BWindow(kFrame, kTitle, B_TITLED_WINDOW, 0), fRecord(record)
	{
	}

	void DispatchMessage(BMessage* message, BHandler* target) override
	{
		if (target == this || target == NULL)
			fRecord.Add(*message);
		BWindow::DispatchMessage(message, target);
	}

private:
	Record& fRecord;
};

// A real display's window, and the means to make input on it.
struct RealWindow {
	XDriver& driver;
	Window window;
	Display* connection;  // the test's own, for what XTest does not do
};

struct InputRow {
	const char* input;
	// Made on the server; every row has it.
	std::function<void(RealWindow&)> onServer;
	// The same through the testing interface; empty where it has none.
	std::function<void(BWindow*)> throughTesting;
	std::vector<std::string> expected;
};

std::string Line(uint32 what, const std::string& fields = "")
{
	return Code(what) + (fields.empty() ? "" : " " + fields);
}

const std::string kLetterFields
	= "when:i64=* modifiers:i32=0 key:i32=* bytes:s=a byte:i8=97 raw_char:i32=97";
// B_DOWN_ARROW's byte, as Describe writes it.
const std::string kArrowFields
	= "when:i64=* modifiers:i32=0 key:i32=* bytes:s=\\x1f byte:i8=31 raw_char:i32=31";

std::vector<InputRow> Rows()
{
	return {
		{"activation",
			[](RealWindow& real) {
				// As a window manager gives it the focus, from wherever it was.
				XSetInputFocus(real.connection, DefaultRootWindow(real.connection),
					RevertToPointerRoot, CurrentTime);
				XSetInputFocus(real.connection, real.window, RevertToPointerRoot, CurrentTime);
				XFlush(real.connection);
			},
			[](BWindow* window) { qb::testing::SetWindowActive(window, true); },
			{Line(B_WINDOW_ACTIVATED, "when:i64=* active:b=true")}},
		{"press",
			[](RealWindow& real) {
				real.driver.MoveTo(real.window, 10, 20);
				real.driver.Press(1);
			},
			[](BWindow* window) { qb::testing::MouseDown(window, BPoint(10, 20)); },
			{Line(B_MOUSE_DOWN,
				"when:i64=* where:pt=(10,20) buttons:i32=1 modifiers:i32=0 clicks:i32=1")}},
		{"move with the button held",
			[](RealWindow& real) { real.driver.MoveTo(real.window, 30, 40); },
			[](BWindow* window) { qb::testing::MouseMove(window, BPoint(30, 40)); },
			{Line(B_MOUSE_MOVED, "when:i64=* where:pt=(30,40) buttons:i32=1 modifiers:i32=0")}},
		{"release",
			[](RealWindow& real) { real.driver.Release(1); },
			[](BWindow* window) { qb::testing::MouseUp(window, BPoint(30, 40)); },
			{Line(B_MOUSE_UP, "when:i64=* where:pt=(30,40) buttons:i32=0 modifiers:i32=0")}},
		{"wheel a notch down",
			[](RealWindow& real) { real.driver.Wheel(real.window, 30, 40, 1); },
			[](BWindow* window) { qb::testing::Wheel(window, BPoint(30, 40), 1); },
			{Line(B_MOUSE_WHEEL_CHANGED,
				"when:i64=* where:pt=(30,40) be:wheel_delta_x:f=0 be:wheel_delta_y:f=1")}},
		{"a letter",
			[](RealWindow& real) { real.driver.Key(real.window, "a"); },
			[](BWindow* window) { qb::testing::KeyDown(window, "a"); },
			{Line(B_KEY_DOWN, kLetterFields), Line(B_KEY_UP, kLetterFields)}},
		{"an arrow",
			[](RealWindow& real) { real.driver.Key(real.window, "Down"); },
			[](BWindow* window) {
				qb::testing::KeyDown(window, std::string(1, B_DOWN_ARROW).c_str());
			},
			{Line(B_KEY_DOWN, kArrowFields), Line(B_KEY_UP, kArrowFields)}},
		{"an arrow held until it repeats",
			[](RealWindow& real) { real.driver.HoldKey(real.window, "Down"); },
			nullptr,
			{Line(B_KEY_DOWN, kArrowFields),
				Line(B_KEY_DOWN, kArrowFields + " be:key_repeat:i32=1")}},
		{"the held arrow let go",
			[](RealWindow& real) {
				KeyCode code = XKeysymToKeycode(real.connection, XStringToKeysym("Down"));
				XTestFakeKeyEvent(real.connection, code, False, CurrentTime);
				XFlush(real.connection);
			},
			nullptr,
			{Line(B_KEY_UP, kArrowFields)}},
		{"resize",
			[](RealWindow& real) { real.driver.Resize(real.window, 320, 240); },
			[](BWindow* window) { qb::testing::ResizeWindow(window, 319, 239); },
			{Line(B_WINDOW_RESIZED, "when:i64=* width:f=319 height:f=239")}},
		{"move",
			[](RealWindow& real) {
				XMoveWindow(real.connection, real.window, 150, 160);
				XFlush(real.connection);
			},
			nullptr,
			{Line(B_WINDOW_MOVED, "when:i64=* where:pt=(150,160)")}},
		{"close",
			[](RealWindow& real) { real.driver.RequestClose(real.window); },
			[](BWindow* window) { qb::testing::RequestClose(window); },
			{Line(B_QUIT_REQUESTED)}},
	};
}

TEST(InputContract, TheHeadlessDisplayAndTheTestingInterfacePostTheTableMessages)
{
	BApplication application("application/x-vnd.quellbrook-input-contract");
	qb::testing::UseHeadlessDisplay();
	Record record;
	BWindow* window = qbtest::Show(new RecordingWindow(record));
	// Shown, the headless display activated it; the window's own Activate(false) posts the same.
	EXPECT_EQ(record.WaitFor({Line(B_WINDOW_ACTIVATED, "when:i64=* active:b=true")}, nullptr), "");
	record.Clear();
	window->Lock();
	window->Activate(false);
	window->Unlock();
	EXPECT_EQ(record.WaitFor({Line(B_WINDOW_ACTIVATED, "when:i64=* active:b=false")}, nullptr), "");
	for (const InputRow& row : Rows()) {
		if (!row.throughTesting)
			continue;
		SCOPED_TRACE(row.input);
		record.Clear();
		row.throughTesting(window);
		EXPECT_EQ(record.WaitFor(row.expected, nullptr), "");
	}
}

struct RealBackend {
	const char* name;
	display::Backend* (*backend)();
};

void PrintTo(const RealBackend& backend, std::ostream* out)
{
	*out << backend.name;
}

class RealDisplayInputTest : public ::testing::TestWithParam<RealBackend> {};

TEST_P(RealDisplayInputTest, PostsTheTableMessagesForInputOnTheServer)
{
	std::string error;
	e2e::XvfbServer* server = e2e::UseSharedServer(&error);
	if (server == nullptr)
		GTEST_SKIP() << error;
	BApplication application("application/x-vnd.quellbrook-input-contract");
	display::Backend* backend = GetParam().backend();
	ASSERT_TRUE(backend->Start(&error)) << error;
	MainThreadPump* pump = dynamic_cast<MainThreadPump*>(backend);
	ASSERT_NE(pump, nullptr);
	auto pumpOnce = [pump] { pump->PumpEvents(10000); };

	Record record;
	RecordingLooper* looper = new RecordingLooper(record);
	looper->Run();
	auto link = std::make_shared<display::WindowLink>(BMessenger(looper));
	display::NativeWindow* native = backend->CreateWindow(link, kTitle, kFrame, true);
	native->SetVisible(true);

	XDriver driver(server->DisplayName().c_str());
	ASSERT_TRUE(driver.IsOpen());
	Display* connection = XOpenDisplay(server->DisplayName().c_str());
	ASSERT_NE(connection, nullptr);
	ASSERT_TRUE(qbtest::WaitFor([&] {
		pumpOnce();
		return driver.WindowExists(kTitle);
	}));
	RealWindow real{driver, driver.WaitForWindow(kTitle, 0), connection};
	ASSERT_NE(real.window, 0u);

	for (const InputRow& row : Rows()) {
		SCOPED_TRACE(row.input);
		record.Clear();
		row.onServer(real);
		EXPECT_EQ(record.WaitFor(row.expected, pumpOnce), "");
	}

	native->Close();
	XCloseDisplay(connection);
	looper->Lock();
	looper->Quit();
}

INSTANTIATE_TEST_SUITE_P(Backends, RealDisplayInputTest,
	::testing::Values(RealBackend{"x11", display::X11Backend},
		RealBackend{"sdl", display::SdlBackend}),
	[](const ::testing::TestParamInfo<RealBackend>& info) { return std::string(info.param.name); });

}  // namespace
