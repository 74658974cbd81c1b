#include "speech/Spelling.h"

namespace vardoke::speech {
namespace {

struct SignName {
  unsigned char sign;
  std::string_view russian;
  std::string_view english;
};

// The signs of the Morse table, by the names an operator reads them with.
constexpr SignName kSignNames[] = {
    {'!', "восклицательный знак", "exclamation mark"},
    {'#', "решётка", "hash"},
    {'$', "доллар", "dollar"},
    {'%', "процент", "percent"},
    {'&', "амперсанд", "ampersand"},
    {'*', "звёздочка", "asterisk"},
    {'+', "плюс", "plus"},
    {',', "запятая", "comma"},
    {'.', "точка", "full stop"},
    {'/', "дробь", "slash"},
    {'=', "равно", "equals"},
    {'?', "вопрос", "question mark"},
    {'@', "собака", "at"},
};

// A stressed "и": espeak-ng says the bare letter as the unstressed conjunction, in 40 ms.
constexpr std::string_view kStressedI = "\u0438\u0301";

// The Latin letters as a Russian speaker names them; the English voice names them itself.
constexpr std::string_view kRussianLatinNames[26] = {
    "а",  "бэ", "цэ", "дэ", "э",  "эф", "гэ", "аш", kStressedI, "йот",      "ка",  "эль",   "эм",
    "эн", "о",  "пэ", "ку", "эр", "эс", "тэ", "у",  "вэ",       "дубль-вэ", "икс", "игрек", "зэт",
};

constexpr std::string_view kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

// The Russian capitals of Windows-1251, 0xC0 (А) to 0xDF (Я), in UTF-8.
constexpr std::string_view kRussianLetters[32] = {
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", kStressedI, "Й", "К", "Л", "М", "Н", "О", "П",
    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш",        "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
};

Voice VoiceOf(SpellingLanguage language) {
  return language == SpellingLanguage::Russian ? Voice::Russian : Voice::English;
}

}  // namespace

std::string_view VoiceName(Voice voice) {
  return voice == Voice::Russian ? "ru" : "en";
}

std::optional<Spelling> SpellingOf(unsigned char character, SpellingLanguage language) {
  if (character >= 0xC0 && character <= 0xDF) {
    return Spelling{Voice::Russian, kRussianLetters[character - 0xC0]};
  }
  if (character >= 'A' && character <= 'Z') {
    const std::size_t index = static_cast<std::size_t>(character - 'A');
    if (language == SpellingLanguage::Russian) {
      return Spelling{Voice::Russian, kRussianLatinNames[index]};
    }
    return Spelling{Voice::English, kLatinLetters.substr(index, 1)};
  }
  if (character >= '0' && character <= '9') {
    return Spelling{VoiceOf(language),
                    kDigits.substr(static_cast<std::size_t>(character - '0'), 1)};
  }
  for (const SignName& name : kSignNames) {
    if (name.sign == character) {
      return Spelling{VoiceOf(language),
                      language == SpellingLanguage::Russian ? name.russian : name.english};
    }
  }
  return std::nullopt;
}

}  // namespace vardoke::speech
