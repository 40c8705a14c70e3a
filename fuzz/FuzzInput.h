// SPDX-License-Identifier: MIT
// The fuzzer's bytes read as a stream of small decisions. Past the end every
// read gives zero, so any input is a complete, valid program of operations.
#ifndef QB_FUZZ_INPUT_H
#define QB_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

class FuzzInput {
public:
	FuzzInput(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

	bool AtEnd() const { return fSize == 0; }

	uint8_t Byte()
	{
		if (fSize == 0)
			return 0;
		fSize--;
		return *fData++;
	}

	// One of count choices.
	size_t Choice(size_t count) { return Byte() % count; }

	// A length byte, then up to that many bytes (no more than there are).
	std::string Bytes(size_t limit = 255)
	{
		size_t length = Byte() % (limit + 1);
		if (length > fSize)
			length = fSize;
		std::string bytes((const char*)fData, length);
		fData += length;
		fSize -= length;
		return bytes;
	}

	// Exactly size bytes, zero-filled past the end.
	void Fill(void* out, size_t size)
	{
		memset(out, 0, size);
		const size_t available = size < fSize ? size : fSize;
		memcpy(out, fData, available);
		fData += available;
		fSize -= available;
	}

	template<typename T>
	T Value()
	{
		T value;
		Fill(&value, sizeof(value));
		return value;
	}

private:
	const uint8_t* fData;
	size_t fSize;
};

#endif
