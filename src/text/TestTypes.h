#pragma once
// The test types, one row each: what the generator draws for it, and the names it goes by in the
// history, on the export command line and under the window's selector. A new test type is a row
// here and its generator.

#include <array>
#include <string_view>

namespace vardoke::text {

// Test types, as the indices of the test-type selector.
enum TestType : int { kDigits = 0, kLatinLetters = 1, kRussianLetters = 2, kTextFile = 3 };

struct TestTypeInfo {
  TestType type;
  std::string_view name;  // for the reader of the code
  // The Windows-1251 codes a group draws from, lo..hi; a type without groups has lo > hi.
  unsigned char lo;
  unsigned char hi;
  std::string_view historyCode;      // stored with each test
  std::string_view caption;          // under the window's selector, Russian (UTF-8)
  std::string_view commandLineName;  // --type of the export command line
  bool Groups() const { return lo <= hi; }
};

// clang-format off
inline constexpr std::array<TestTypeInfo, 4> kTestTypes = {{
    // type          name              lo   hi   history    caption       command line
    {kDigits,        "digits",         48,  57,  "digits",  "Цифры",      "digits"},
    {kLatinLetters,  "Latin letters",  65,  90,  "latin",   "Буквы",      "latin"},
    {kRussianLetters,"Russian letters",192, 223, "russian", "Буквы рус",  "russian"},
    {kTextFile,      "text file",      1,   0,   "file",    "Файл",       "file"},
}};
// clang-format on

// A row's place in the table is its type's selector index.
constexpr bool RowsInSelectorOrder() {
  for (std::size_t i = 0; i < kTestTypes.size(); ++i) {
    if (kTestTypes[i].type != static_cast<int>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(RowsInSelectorOrder());

// The row of a selector index; null for any other value (no test type).
constexpr const TestTypeInfo* FindTestType(int index) {
  return index >= 0 && index < static_cast<int>(kTestTypes.size())
             ? &kTestTypes[static_cast<std::size_t>(index)]
             : nullptr;
}

// The history's name of a test type index, "none" for no test type.
constexpr std::string_view HistoryCodeOf(int index) {
  const TestTypeInfo* type = FindTestType(index);
  return type != nullptr ? type->historyCode : "none";
}

// The row whose history code is `code`; null when none is.
constexpr const TestTypeInfo* FindTestTypeByHistoryCode(std::string_view code) {
  for (const TestTypeInfo& type : kTestTypes) {
    if (type.historyCode == code) {
      return &type;
    }
  }
  return nullptr;
}

}  // namespace vardoke::text
