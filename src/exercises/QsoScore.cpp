#include "exercises/QsoScore.h"

#include <algorithm>

#include "exercises/Prosigns.h"
#include "render/MorseTable.h"
#include "text/Cp1251.h"

namespace vardoke::exercises {
namespace {

// A run of bytes between spaces that holds something to copy, and its scored group.
struct Group {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string sent;  // UTF-8 of its bytes that have a code, as the score shows them
};

std::vector<Group> SentGroups(std::string_view text, std::size_t from) {
  std::vector<Group> groups;
  for (std::size_t i = from; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) <= ' ') {
      ++i;
      continue;
    }
    Group g{i, i, {}};
    for (; g.end < text.size() && static_cast<unsigned char>(text[g.end]) > ' '; ++g.end) {
      if (!render::MorseCodeFor(static_cast<unsigned char>(text[g.end])).empty()) {
        g.sent += text::Cp1251ToUtf8(text.substr(g.end, 1));
      }
    }
    i = g.end;
    if (!g.sent.empty()) {
      groups.push_back(std::move(g));
    }
  }
  return groups;
}

}  // namespace

std::int32_t QsoScore::FieldsRight() const {
  return static_cast<std::int32_t>(
      std::count_if(fields.begin(), fields.end(), [](const FieldResult& f) { return f.right; }));
}

QsoScore ScoreQsoCopy(const Qso& qso, std::string_view copyUtf8) {
  QsoScore score;
  score.characters = scoring::ScoreCopy(qso.text, TypedProsigns(copyUtf8));
  const std::size_t from = qso.text.size() - scoring::ScoredPart(qso.text).size();
  const std::vector<Group> groups = SentGroups(qso.text, from);
  const std::vector<scoring::ScoredGroup>& scored = score.characters.groups;
  // The score's groups are the sent groups one for one; were they not, no field could be told.
  bool matched = scored.size() == groups.size();
  for (std::size_t k = 0; matched && k < groups.size(); ++k) {
    matched = scored[k].sent == groups[k].sent;
  }
  for (const QsoEntry& entry : qso.fields) {
    FieldResult result{entry.field, entry.station, text::Cp1251ToUtf8(entry.value), {}, matched};
    bool first = true;
    for (const TextSpan& span : entry.spans) {
      std::string copied;
      bool right = matched;
      for (std::size_t k = 0; matched && k < groups.size(); ++k) {
        if (groups[k].end <= span.begin || groups[k].begin >= span.end) {
          continue;
        }
        if (!copied.empty()) {
          copied += ' ';
        }
        copied += scored[k].received;
        right = right && scored[k].errors == 0;
      }
      if (first || (result.right && !right)) {
        result.copied = copied;
        first = false;
      }
      result.right = result.right && right;
    }
    score.fields.push_back(std::move(result));
  }
  return score;
}

}  // namespace vardoke::exercises
