#pragma once
// The interface language. The trainer speaks Russian whatever the system's locale; English is
// an option the user chooses ("Язык интерфейса"), kept in the settings file as "Language" and
// applied when the program starts. The Russian texts are the sources of Qt's translation
// system; English comes from the catalogue built from translations/vardoke2_en.ts.

#include <QString>
#include <cstdint>
#include <vector>

#include "history/History.h"
#include "scoring/ScoreReport.h"

namespace vardoke::app {

enum class InterfaceLanguage : std::int32_t { Russian = 0, English = 1 };

// The name of the setting under kSettingsKey.
inline constexpr const char* kLanguageValue = "Language";

// The stored choice; Russian when there is none or it is not one of the above.
InterfaceLanguage StoredInterfaceLanguage();
// Stores the choice. Only a change made by the user is stored, so a run that never touches the
// option leaves the settings file as it would be without it.
void StoreInterfaceLanguage(InterfaceLanguage language);

// Installs the catalogues of the language into the application: for English ours and Qt's own,
// for Russian Qt's own only (our texts are Russian at their source). Needs the application
// object; texts made afterwards come in that language.
void ApplyInterfaceLanguage(InterfaceLanguage language);
// The language applied last (Russian until ApplyInterfaceLanguage is called).
InterfaceLanguage AppliedInterfaceLanguage();

// A text of the Qt-free libraries (status and error texts), in the applied language. Their
// sources are listed for the catalogue in InterfaceLanguage.cpp.
QString EngineText(const char* utf8);

// The words of the copy's report, in the applied language.
scoring::ReportTexts CopyReportTexts();

// The progress history's notices as one message, in the applied language.
QString HistoryMessage(const std::vector<history::Notice>& notices);

}  // namespace vardoke::app
