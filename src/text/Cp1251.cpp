#include "text/Cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vardoke::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F, 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t ToUnicode(unsigned char b) {
  if (b < 0x80) {
    return b;
  }
  if (b >= 0xC0) {
    return static_cast<char32_t>(0x0410 + (b - 0xC0));
  }
  return kHighTable[b - 0x80];
}

// The Windows-1251 byte of a character, or `unmappable`.
char FromUnicode(char32_t cp, char unmappable) {
  if (cp < 0x80) {
    return static_cast<char>(cp);
  }
  if (cp >= 0x0410 && cp <= 0x044F) {
    return static_cast<char>(0xC0 + (cp - 0x0410));
  }
  if (cp != kReplacement) {
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
      if (kHighTable[i] == cp) {
        return static_cast<char>(0x80 + i);
      }
    }
  }
  return unmappable;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length of the well-formed sequence at p (at most `left` bytes available), or 0.
std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
  const unsigned char b = p[0];
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) {
      lo = 0xA0;
    } else if (b == 0xED) {
      hi = 0x9F;
    }
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) {
      lo = 0x90;
    } else if (b == 0xF4) {
      hi = 0x8F;
    }
  } else {
    return 0;
  }
  if (left < len || p[1] < lo || p[1] > hi) {
    return 0;
  }
  for (std::size_t i = 2; i < len; ++i) {
    if (!IsContinuation(p[i])) {
      return 0;
    }
  }
  return len;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  }
  return out;
}

Utf8Scan ScanUtf8(std::string_view bytes) {
  Utf8Scan scan;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) {
        break;
      }
      i += 8;
    }
    if (i >= n) {
      break;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    scan.nonAscii = true;
    const std::size_t len = SequenceLength(p + i, n - i);
    if (len == 0) {
      scan.valid = false;
      return scan;
    }
    i += len;
  }
  return scan;
}

std::size_t Utf8ToCp1251InPlace(char* data, std::size_t size, char unmappable) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  std::size_t r = 0, w = 0;
  while (r < size) {
    const unsigned char b = p[r];
    if (b < 0x80) {
      p[w++] = b;
      ++r;
      continue;
    }
    const std::size_t len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (len > size - r) {  // cut off: not well-formed input
      p[w++] = static_cast<unsigned char>(unmappable);
      break;
    }
    char32_t cp;
    if (len == 2) {
      cp = (b & 0x1Fu) << 6 | (p[r + 1] & 0x3Fu);
      r += 2;
    } else if (len == 3) {
      cp = (b & 0x0Fu) << 12 | (p[r + 1] & 0x3Fu) << 6 | (p[r + 2] & 0x3Fu);
      r += 3;
    } else {
      cp = (b & 0x07u) << 18 | (p[r + 1] & 0x3Fu) << 12 | (p[r + 2] & 0x3Fu) << 6 |
           (p[r + 3] & 0x3Fu);
      r += 4;
    }
    p[w++] = static_cast<unsigned char>(FromUnicode(cp, unmappable));
  }
  return w;
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8, char unmappable) {
  if (!ScanUtf8(utf8).valid) {
    return std::nullopt;
  }
  std::string out(utf8);
  out.resize(Utf8ToCp1251InPlace(out.data(), out.size(), unmappable));
  return out;
}

}  // namespace vardoke::text
