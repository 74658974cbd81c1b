#include "reaction/KeyAnswer.h"

#include <array>
#include <utility>

namespace vardoke::reaction {

namespace {

// The same key on the two layouts: the US character and the Russian one, unshifted.
constexpr std::array<std::pair<char32_t, char32_t>, 33> kTwins = {{
    {U'Q', U'Й'}, {U'W', U'Ц'}, {U'E', U'У'}, {U'R', U'К'}, {U'T', U'Е'},  {U'Y', U'Н'},
    {U'U', U'Г'}, {U'I', U'Ш'}, {U'O', U'Щ'}, {U'P', U'З'}, {U'[', U'Х'},  {U']', U'Ъ'},
    {U'A', U'Ф'}, {U'S', U'Ы'}, {U'D', U'В'}, {U'F', U'А'}, {U'G', U'П'},  {U'H', U'Р'},
    {U'J', U'О'}, {U'K', U'Л'}, {U'L', U'Д'}, {U';', U'Ж'}, {U'\'', U'Э'}, {U'Z', U'Я'},
    {U'X', U'Ч'}, {U'C', U'С'}, {U'V', U'М'}, {U'B', U'И'}, {U'N', U'Т'},  {U'M', U'Ь'},
    {U',', U'Б'}, {U'.', U'Ю'}, {U'/', U'.'},
}};

char32_t Upper(char32_t c) {
  if (c >= U'a' && c <= U'z') {
    return c - U'a' + U'A';
  }
  if (c >= U'а' && c <= U'я') {
    return c - U'а' + U'А';
  }
  if (c == U'ё') {
    return U'Ё';
  }
  return c;
}

// The Windows-1251 byte of an upper-case character this drill can hold; 0 when none.
unsigned char Cp1251Of(char32_t c) {
  if (c > U' ' && c < 0x7F) {
    return static_cast<unsigned char>(c);
  }
  if (c >= U'А' && c <= U'Я') {
    return static_cast<unsigned char>(0xC0 + (c - U'А'));
  }
  if (c == U'Ё') {
    return 0xA8;
  }
  return 0;
}

// The characters on the other layout of the keys that give c on one (two for ".", which the
// US layout has on one key and the Russian on another); 0 where there is none.
std::array<char32_t, 2> TwinsOf(char32_t c) {
  std::array<char32_t, 2> twins{};
  std::size_t n = 0;
  for (const auto& [us, ru] : kTwins) {
    if (n < twins.size() && (c == us || c == ru)) {
      twins[n++] = c == us ? ru : us;
    }
  }
  return twins;
}

}  // namespace

char32_t LetterKeyTwin(char32_t letter) {
  const char32_t upper = Upper(letter);
  const bool latin = upper >= U'A' && upper <= U'Z';
  if (!latin && !(upper >= U'А' && upper <= U'Я')) {
    return 0;
  }
  for (const char32_t twin : TwinsOf(upper)) {
    const bool twinLatin = twin >= U'A' && twin <= U'Z';
    if (latin ? twin >= U'А' && twin <= U'Я' : twinLatin) {
      return twin;
    }
  }
  return 0;
}

unsigned char AnswerForKey(char32_t typed, std::string_view drill) {
  const char32_t upper = Upper(typed);
  const unsigned char own = Cp1251Of(upper);
  if (own == 0) {
    return 0;
  }
  const auto inDrill = [drill](unsigned char c) {
    return c != 0 && drill.find(static_cast<char>(c)) != std::string_view::npos;
  };
  if (inDrill(own)) {
    return own;
  }
  for (const char32_t twin : TwinsOf(upper)) {
    if (inDrill(Cp1251Of(twin))) {
      return Cp1251Of(twin);
    }
  }
  return own;
}

}  // namespace vardoke::reaction
