#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <memory>

#include "app/Utils.h"

// Q_INIT_RESOURCE names a function of the global namespace.
static bool RegisterCatalogueResource() {
  Q_INIT_RESOURCE(vardoke2_translations);
  return true;
}

namespace vardoke::app {
namespace {

// The sources of the texts that reach the window from the Qt-free libraries, so that lupdate
// puts them into the catalogue; EngineText translates them where they are shown.
[[maybe_unused]] constexpr const char* kEngineTexts[] = {
    QT_TRANSLATE_NOOP("vardoke::engine", "Старт теста"),
    QT_TRANSLATE_NOOP("vardoke::engine", "Продолжение теста"),
    QT_TRANSLATE_NOOP("vardoke::engine", "Тест закончен"),
    QT_TRANSLATE_NOOP("vardoke::engine", "Тест остановлен"),
    QT_TRANSLATE_NOOP("vardoke::engine", "&Пауза"),
    QT_TRANSLATE_NOOP("vardoke::engine", "&Продолж."),
    QT_TRANSLATE_NOOP("vardoke::engine", "Файл для теста не выбран!"),
    QT_TRANSLATE_NOOP("vardoke::engine", "Курс: в списке меньше двух знаков!"),
    QT_TRANSLATE_NOOP("vardoke::engine", "Слова: в уроке нет ни одного слова!"),
};

// The words of the copy's report and of the history's notices, as the libraries have them
// (scoring::ReportTexts, history::NoticeTexts), so that lupdate puts them into the catalogue.
[[maybe_unused]] constexpr const char* kReportTexts[] = {
    //: The decimal separator of the figures in the report and the statistics.
    QT_TRANSLATE_NOOP("vardoke::scoring", ","),
    QT_TRANSLATE_NOOP("vardoke::scoring", "Группа %1: %2, пропущена"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "Группа %1: %2, принято %3; верно"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "Группа %1: %2, принято %3; ошибок: %4 (%5)"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "(ничего не передано)"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "%1 пропущено"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "лишнее %1"),
    QT_TRANSLATE_NOOP("vardoke::scoring",
                      "Передано знаков: %1, верно: %2, заменено: %3, пропущено: %4, лишних: %5."),
    QT_TRANSLATE_NOOP("vardoke::scoring", "Точность: %1 %."),
    QT_TRANSLATE_NOOP("vardoke::scoring", "Эффективная скорость: %1 wpm, %2 зн./мин."),
    QT_TRANSLATE_NOOP("vardoke::scoring", "%1: передано %2, ошибок нет"),
    QT_TRANSLATE_NOOP("vardoke::scoring", "%1: передано %2, ошибок %3: %4"),
};
[[maybe_unused]] constexpr const char* kNoticeTexts[] = {
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История приёма не сохраняется: нельзя создать папку %1 (%2)."),
    QT_TRANSLATE_NOOP("vardoke::history", "История приёма не сохраняется: нельзя открыть %1."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "Файл истории %1 повреждён. Он сохранён как %2, начата новая история."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История приёма не сохраняется: нельзя создать новый файл."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История %1 записана более новой версией программы: она показывается, но "
                      "новые результаты в неё не записываются."),
    QT_TRANSLATE_NOOP("vardoke::history", "История приёма не сохраняется: Ошибка базы истории: %2"),
    QT_TRANSLATE_NOOP("vardoke::history", "Ошибка базы истории: %2"),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История приёма не сохраняется: папка %1 недоступна для записи."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История приёма не сохраняется: файл %1 только для чтения."),
    QT_TRANSLATE_NOOP("vardoke::history", "нет памяти"),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "Файл истории %1 повреждён. Он сохранён как %2; в новую историю перенесено "
                      "результатов, которые в нём ещё читались: %3."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "Журнал %1 не относится к файлу истории: он отложен как %2, история открыта "
                      "без него."),
    QT_TRANSLATE_NOOP("vardoke::history", "История приёма %1 занята другой программой."),
    QT_TRANSLATE_NOOP("vardoke::history", "На диске нет места для истории приёма %1."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "Не записано результатов: %3. Они хранятся в памяти и будут записаны, как "
                      "только это станет возможно."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      "История приёма снова записывается: записано отложенных результатов: %3."),
};

// Each text of a library's table, in the applied language.
template <typename Texts, std::size_t N>
Texts Translated(const char* context, const std::array<std::string Texts::*, N>& fields) {
  Texts texts;
  for (std::string Texts::*field : fields) {
    std::string& text = texts.*field;
    text = QCoreApplication::translate(context, text.c_str()).toStdString();
  }
  return texts;
}

struct Catalogues {
  std::unique_ptr<QTranslator> ours;
  std::unique_ptr<QTranslator> qt;
  InterfaceLanguage applied = InterfaceLanguage::Russian;
};

Catalogues& Installed() {
  static Catalogues catalogues;
  return catalogues;
}

void Remove(std::unique_ptr<QTranslator>& translator) {
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
}

}  // namespace

InterfaceLanguage StoredInterfaceLanguage() {
  const std::int32_t stored = ReadRegInt(kSettingsKey, kLanguageValue,
                                         static_cast<std::int32_t>(InterfaceLanguage::Russian));
  return stored == static_cast<std::int32_t>(InterfaceLanguage::English)
             ? InterfaceLanguage::English
             : InterfaceLanguage::Russian;
}

void StoreInterfaceLanguage(InterfaceLanguage language) {
  WriteRegInt(kSettingsKey, kLanguageValue, static_cast<std::int32_t>(language));
}

void ApplyInterfaceLanguage(InterfaceLanguage language) {
  static const bool registered = RegisterCatalogueResource();
  (void)registered;
  Catalogues& catalogues = Installed();
  Remove(catalogues.ours);
  Remove(catalogues.qt);
  catalogues.applied = language;
  const QString qtCatalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (language == InterfaceLanguage::Russian) {
    // Our texts are Russian at their source; Qt's own (the buttons and labels of its dialogs)
    // come from its Russian catalogue.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_ru"), qtCatalogues)) {
      QCoreApplication::installTranslator(qt.get());
      catalogues.qt = std::move(qt);
    }
    return;
  }
  auto ours = std::make_unique<QTranslator>();
  if (ours->load(QStringLiteral(":/i18n/vardoke2_en.qm"))) {
    QCoreApplication::installTranslator(ours.get());
    catalogues.ours = std::move(ours);
  }
  // Qt's own texts are English at their source; its English catalogue adds the plural forms.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_en"), qtCatalogues)) {
    QCoreApplication::installTranslator(qt.get());
    catalogues.qt = std::move(qt);
  }
}

InterfaceLanguage AppliedInterfaceLanguage() {
  return Installed().applied;
}

QString EngineText(const char* utf8) {
  return QCoreApplication::translate("vardoke::engine", utf8);
}

scoring::ReportTexts CopyReportTexts() {
  return Translated<scoring::ReportTexts>("vardoke::scoring", scoring::ReportTexts::kAll);
}

QString HistoryMessage(const std::vector<history::Notice>& notices) {
  const auto texts =
      Translated<history::NoticeTexts>("vardoke::history", history::NoticeTexts::kAll);
  return QString::fromStdString(history::Describe(notices, texts));
}

}  // namespace vardoke::app
