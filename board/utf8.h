// Strict UTF-8, as the board takes it from outside: no overlong forms, no surrogates, nothing past
// U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Board {

// Reads the character at bytes[i] (i < size) into `point`; returns its length in bytes, or 0 where
// the bytes there are no strict UTF-8.
int NextUtf8(const unsigned char* bytes, std::size_t size, std::size_t i, std::uint32_t& point);

} // namespace Board
