#pragma once
// The handful of fixed-width names that the wave-output, global-memory and registry layers share.
// They are our own definitions, sized as the calls expect them.

#include <cstddef>
#include <cstdint>

namespace vardoke::platform {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

}  // namespace vardoke::platform
