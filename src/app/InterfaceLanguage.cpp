#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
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
};

// The pieces of the history's messages, the longer before the shorter they contain.
constexpr const char* kHistoryPieces[] = {
    QT_TRANSLATE_NOOP("vardoke::history", "История приёма не сохраняется: "),
    QT_TRANSLATE_NOOP("vardoke::history", "нельзя создать папку "),
    QT_TRANSLATE_NOOP("vardoke::history", "нельзя создать новый файл."),
    QT_TRANSLATE_NOOP("vardoke::history", "нельзя открыть "),
    QT_TRANSLATE_NOOP("vardoke::history", "Файл истории "),
    QT_TRANSLATE_NOOP("vardoke::history", " повреждён. Он сохранён как "),
    QT_TRANSLATE_NOOP("vardoke::history", ", начата новая история."),
    QT_TRANSLATE_NOOP("vardoke::history",
                      " записана более новой версией программы: она показывается, но новые "
                      "результаты в неё не записываются."),
    QT_TRANSLATE_NOOP("vardoke::history", "Ошибка базы истории: "),
    QT_TRANSLATE_NOOP("vardoke::history", "История "),
    QT_TRANSLATE_NOOP("vardoke::history", " недоступна для записи."),
    QT_TRANSLATE_NOOP("vardoke::history", " только для чтения."),
    QT_TRANSLATE_NOOP("vardoke::history", "нет памяти"),
    QT_TRANSLATE_NOOP("vardoke::history", "папка "),
    QT_TRANSLATE_NOOP("vardoke::history", "файл "),
};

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
  if (language == InterfaceLanguage::Russian) {
    return;  // the sources are the Russian texts; Qt's own dialogs stay as they are
  }
  auto ours = std::make_unique<QTranslator>();
  if (ours->load(QStringLiteral(":/i18n/vardoke2_en.qm"))) {
    QCoreApplication::installTranslator(ours.get());
    catalogues.ours = std::move(ours);
  }
  // Qt's own texts are English at their source; its English catalogue adds the plural forms.
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_en"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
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

QString HistoryMessage(const QString& message) {
  if (AppliedInterfaceLanguage() == InterfaceLanguage::Russian) {
    return message;
  }
  // Each piece once, left to right, so that a translated piece is never read again.
  QString result;
  qsizetype at = 0;
  while (at < message.size()) {
    bool matched = false;
    for (const char* piece : kHistoryPieces) {
      const QString source = QString::fromUtf8(piece);
      if (message.mid(at).startsWith(source)) {
        result += QCoreApplication::translate("vardoke::history", piece);
        at += source.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      result += message[at++];
    }
  }
  return result;
}

}  // namespace vardoke::app
