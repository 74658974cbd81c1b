#pragma once
// The exercises' data files: UTF-8 text, "#" comment lines and blank lines ignored, "[name]"
// starting a section. What the data files hold is built into the library (ExerciseData).

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vardoke::exercises {

// A data file that breaks its own rules: what() names the file's line.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lines of a file that are neither comments nor blank, without their line ends and the
// blanks at both ends.
std::vector<std::string> ContentLines(std::string_view utf8);

// The content lines of each section, in file order. Lines before the first section: DataError.
std::map<std::string, std::vector<std::string>, std::less<>> Sections(std::string_view utf8);

// UTF-8 text as Windows-1251; DataError (naming `what`) for text without that form.
std::string ToCp1251(std::string_view utf8, std::string_view what);

// `text` cut at every `separator`, each piece without the blanks at its ends.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// The built-in data files.
namespace data {
extern const std::string_view kWordsEnglish;
extern const std::string_view kWordsRussian;
extern const std::string_view kCallsignPrefixes;
extern const std::string_view kQsoEnglish;
extern const std::string_view kQsoRussian;
}  // namespace data

}  // namespace vardoke::exercises
