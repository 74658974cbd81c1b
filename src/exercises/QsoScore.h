#pragma once
// A copy of a contact scored field by field: the call, report, name, town and the rest of each
// station, each right or wrong, beside the character score of scoring::ScoreCopy.
//
// 1. Prosigns typed as "<AR>" become what the text holds for them (Prosigns.h).
// 2. The copy is scored against the contact's text as any test is (scoring/CopyScore.h); that
//    lays the copy out by the sent groups (the runs of characters between spaces).
// 3. A field's value was sent as whole groups, at one place or more (a call is sent several
//    times). A place is copied right when each of its groups is; a field is right when every
//    place it was sent is copied right.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exercises/Qso.h"
#include "scoring/CopyScore.h"

namespace vardoke::exercises {

struct FieldResult {
  QsoField field = QsoField::Call;
  std::int32_t station = 1;
  std::string sent;    // UTF-8
  std::string copied;  // UTF-8: the copy at the first place copied wrong, else at the first
  bool right = false;
};

struct QsoScore {
  scoring::CopyScore characters;
  std::vector<FieldResult> fields;  // in the order of Qso::fields
  std::int32_t FieldsRight() const;
};

QsoScore ScoreQsoCopy(const Qso& qso, std::string_view copyUtf8);

}  // namespace vardoke::exercises
